/*
 * Decodes the three files of a version 3.0 set into one StreetContent and records what does not
 * hold as problems, going on with whatever can still be read. load_street_set asks SetDecoder for
 * each file's header and decodes that file only if a whole header is there. Each file's decoder
 * stores the header fields, checks its texts and then decodes the whole records. The comparison of
 * address records with segments comes last, since it needs the results of two files.
 */
#include "inspector/set_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "format/text_field.h"
#include "format/unterminated_fields.h"
#include "inspector/display_text.h"

namespace {

using Bytes = std::span<const unsigned char>;

// Indexed by member: 0 for st1, 1 for st2 and 2 for st3, as in content_.identities.
const char* const kIdentities[3] = {kSt1Identity, kSt2Identity, kSt3Identity};

// Works on references to the caller's content and members, so both must outlive it. The member
// index m ties together a file's name, identity, version and problems.
class SetDecoder {
 public:
  SetDecoder(StreetContent& content, const SetMember (&members)[3])
      : content_(content), members_(members) {}

  // The header of member m, checked; none when the file is missing or short.
  std::optional<Bytes> header(std::size_t m);
  // This and the next two need a file of at least kV3HeaderSize bytes, which is what header
  // guarantees. They take the header with first<kV3HeaderSize>() and subtract its size from the
  // file size without testing again.
  void segments(Bytes file);
  void addresses(Bytes file);
  void names(Bytes file);

 private:
  void problem(std::size_t m, const std::string& text) {
    content_.problems.push_back({members_[m].file, text});
  }
  void texts(std::size_t m, const FieldNames& unterminated);
  // How many whole records follow the header; reports a size that does not
  // match count records.
  std::size_t records(std::size_t m, Bytes file, std::int64_t count, std::size_t record_size,
                      const char* what);
  void check_bounds();

  StreetContent& content_;
  const SetMember (&members_)[3];
};

std::optional<Bytes> SetDecoder::header(std::size_t m) {
  const SetMember& member = members_[m];
  // A file that could not be read is reported with the reason it came with, separately from one
  // that is merely too short.
  if (!member.bytes) {
    problem(m, "missing from the set: " + member.unreadable);
    return std::nullopt;
  }
  // A view of the member's bytes, not a copy.
  const Bytes file(*member.bytes);
  // A file of exactly the header size passes and simply has no records.
  if (file.size() < kV3HeaderSize) {
    problem(m, "truncated header: the file ends at byte " + std::to_string(file.size()) +
                   ", inside bytes 0 to 299");
    return std::nullopt;
  }
  return file;
}

// Reads the identity and version from content_, so the caller must store them there first. A
// mismatch is reported but does not stop the decoding.
void SetDecoder::texts(std::size_t m, const FieldNames& unterminated) {
  for (const char* field : unterminated) {
    problem(m, std::string("the header's ") + field + " has no terminator");
  }
  if (content_.identities[m] != kIdentities[m]) {
    problem(m, "identity \"" + content_.identities[m] + "\", not \"" + kIdentities[m] + "\"");
  }
  if (content_.versions[m] != kV3VersionText) {
    problem(m, "version \"" + content_.versions[m] + "\", not \"" + kV3VersionText + "\"");
  }
}

std::size_t SetDecoder::records(std::size_t m, Bytes file, std::int64_t count,
                                std::size_t record_size, const char* what) {
  // Cannot wrap below zero, because header has refused files shorter than this.
  const std::size_t body = file.size() - kV3HeaderSize;
  const auto expected =
      static_cast<std::int64_t>(kV3HeaderSize) + count * static_cast<std::int64_t>(record_size);
  // A negative count gives no meaningful size to compare with, and both callers have already
  // reported it as out of range.
  if (count >= 0 && static_cast<std::int64_t>(file.size()) != expected) {
    problem(m, "file size " + std::to_string(file.size()) + " does not match its header: " +
                   std::to_string(count) + " " + what + " of " + std::to_string(record_size) +
                   " bytes take " + std::to_string(expected) + " bytes");
  }
  // The division drops a partial record at the end, and the smaller of the two numbers is used.
  // With a count of 10, bytes for seven and a half records give 7, and bytes for twelve give 10.
  const std::size_t whole = body / record_size;
  return count < 0 ? 0 : std::min(whole, static_cast<std::size_t>(count));
}

void SetDecoder::segments(Bytes file) {
  const St1Header h = decode_st1_header(file.first<kV3HeaderSize>());
  content_.identities[0] = h.identity;
  content_.versions[0] = h.version;
  content_.title = h.map_title;
  content_.P1 = h.P1;
  content_.stored_bounds = h.bounds;
  // The header holds the index of the last segment, so the count is one more: 9 means ten segments
  // and -1 means none. The index is widened before the addition so that the largest value of a
  // narrower field does not overflow.
  content_.segment_count = static_cast<std::int64_t>(h.segment_last_index) + 1;
  texts(0, unterminated_st1_texts(file.first<kV3HeaderSize>()));
  // A count out of range is reported without giving up on the file, since records limits the loop
  // to what the file really holds.
  if (content_.segment_count < 0 ||
      content_.segment_count > static_cast<std::int64_t>(kSegmentCapacity)) {
    problem(0, "segment count " + std::to_string(content_.segment_count) + " is outside 0.." +
                   std::to_string(kSegmentCapacity));
  }
  const std::size_t total =
      records(0, file, content_.segment_count, kSegmentRecordV3Size, "segments");
  // The reservation is bounded by the bytes present, so a huge count in the header cannot ask for
  // a huge allocation.
  content_.new_segments.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto record = file.subspan(kV3HeaderSize + i * kSegmentRecordV3Size);
    content_.new_segments.push_back(decode_segment_v3(record.first<kSegmentRecordV3Size>()));
    const std::uint16_t flags = content_.new_segments.back().flags;
    if (!flags_from_some_attributes(flags)) {
      problem(0, "segment " + std::to_string(i) + " flags " + hex_word(flags) +
                     ": no version 2.0 kind gives these bits");
    }
  }
  // Must come after the loop, because it measures the segments just decoded.
  check_bounds();
}

void SetDecoder::check_bounds() {
  const std::optional<SegmentBounds> span = spanned_bounds(content_);
  // Dereferenced without a test, so stored_bounds must be set before the call, as segments does.
  const SegmentBounds& s = *content_.stored_bounds;
  // The fixed box is recognised before the containment test, which it need not pass. Both counts
  // must be 1, so that a longer file of which only one record remains is not taken for a map of
  // one segment.
  if (content_.new_segments.size() == 1 && content_.segment_count == 1 &&
      std::memcmp(&s, &kSingleSegmentBounds, sizeof s) == 0) {
    content_.notes.push_back(
        {members_[0].file, "a map of one segment: the stored bounds are the fixed box " +
                               bounds_text(kSingleSegmentBounds) + " the translator writes"});
    return;
  }
  // Only bounds that leave a segment outside are a problem; larger ones pass. If the segments
  // start at x = 5, a stored min_x of 10 is reported and one of 0 is not. With no segments there
  // is no span and nothing to report.
  if (span && (span->min_x < s.min_x || span->min_y < s.min_y || span->max_x > s.max_x ||
               span->max_y > s.max_y)) {
    problem(0, "the stored bounds " + bounds_text(s) + " do not contain the segments, which span " +
                   bounds_text(*span));
  }
}

void SetDecoder::addresses(Bytes file) {
  const St2Header h = decode_st2_header(file.first<kV3HeaderSize>());
  content_.identities[1] = h.identity;
  content_.versions[1] = h.version;
  texts(1, unterminated_st23_texts(file.first<kV3HeaderSize>()));
  const std::size_t body = file.size() - kV3HeaderSize;
  // No count is taken from this header, so the file size alone decides how many records there are.
  // With 34-byte records, a body of 100 bytes is 2 records and 32 bytes left over, which are
  // reported and not decoded.
  if (body % kAddressRecordV3Size != 0) {
    problem(1, "file size " + std::to_string(file.size()) +
                   " is not the header and a whole number of 34-byte records (" +
                   std::to_string(body / kAddressRecordV3Size) + " records and " +
                   std::to_string(body % kAddressRecordV3Size) + " bytes)");
  }
  const std::size_t whole = body / kAddressRecordV3Size;
  content_.new_addresses.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    const auto record =
        file.subspan(kV3HeaderSize + i * kAddressRecordV3Size).first<kAddressRecordV3Size>();
    // The terminators are looked for in the raw bytes. A record that fails is still decoded and
    // kept, so the records after it keep their indexes.
    for (const char* tag : unterminated_address_v3_tags(record)) {
      problem(1, "address " + std::to_string(i) + " " + tag + " has no terminator");
    }
    content_.new_addresses.push_back(decode_address_v3(record));
  }
}

void SetDecoder::names(Bytes file) {
  const St3Header h = decode_st3_header(file.first<kV3HeaderSize>());
  content_.identities[2] = h.identity;
  content_.versions[2] = h.version;
  // As with segments, the header holds the last index, so -1 means no names.
  content_.name_count = static_cast<std::int64_t>(h.name_last_index) + 1;
  texts(2, unterminated_st23_texts(file.first<kV3HeaderSize>()));
  if (content_.name_count < 0 || content_.name_count > static_cast<std::int64_t>(kNameCapacity)) {
    problem(2, "street name count " + std::to_string(content_.name_count) + " is outside 0.." +
                   std::to_string(kNameCapacity));
  }
  const std::size_t total = records(2, file, content_.name_count, kNameRecordSize, "names");
  content_.names.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto record = file.subspan(kV3HeaderSize + i * kNameRecordSize).first<kNameRecordSize>();
    if (!has_terminator(record)) {
      problem(2, "name " + std::to_string(i) + " has no terminator");
    }
    // A name without a terminator is added all the same; leaving it out would shift the later
    // names, which carried words refer to by index.
    content_.names.emplace_back(decode_name_record(record).name);
  }
}

}  // namespace

StreetContent load_street_set(const std::string& base, const SetMember (&members)[3]) {
  StreetContent content;
  content.format = StreetFormat::kNewSet;
  content.name = base;
  // The file names are stored before anything is decoded, so a missing file still has its name in
  // the content.
  for (std::size_t m = 0; m < 3; ++m) {
    content.set_files[m] = members[m].file;
  }
  SetDecoder decoder(content, members);
  // The files are taken in the order st1, st2, st3, and the problems are listed in that order too.
  const std::optional<Bytes> st1 = decoder.header(0);
  if (st1) {
    decoder.segments(*st1);
  }
  const std::optional<Bytes> st2 = decoder.header(1);
  if (st2) {
    decoder.addresses(*st2);
  }
  const std::optional<Bytes> st3 = decoder.header(2);
  if (st3) {
    decoder.names(*st3);
  }
  // The translator writes one address record per segment for as many as
  // the old file had, so fewer is sound and more cannot come from it.
  const std::size_t addresses = content.new_addresses.size();
  // Both files must have had a whole header; otherwise the absent one would count as 0 records and
  // bring a second, misleading message. The comparison uses the segments actually decoded, not the
  // count in the header, and equal numbers add nothing.
  if (st1 && st2 && addresses > content.new_segments.size()) {
    content.problems.push_back({members[1].file, std::to_string(addresses) +
                                                     " address records for " +
                                                     std::to_string(content.new_segments.size()) +
                                                     " segments: more records than segments"});
  } else if (st1 && st2 && addresses < content.new_segments.size()) {
    content.notes.push_back({members[1].file, std::to_string(addresses) + " address records for " +
                                                  std::to_string(content.new_segments.size()) +
                                                  " segments: the last segments have none"});
  }
  return content;
}
