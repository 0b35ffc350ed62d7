/*
 * Decodes the three files of a new street set into one StreetContent, reporting what does not fit
 * and going on. load_street_set handles the members in order: header() makes sure the 300 header
 * bytes are held, then the member's own step decodes the header fields, checks them and reads the
 * records. The order matters because addresses() limits its reading by the segments that
 * segments() decoded. A missing or short member costs its own part and not the others. The record
 * counts of the first two members are compared last, when both are in.
 */
#include "inspector/load/set_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "format/street_file_v2.h"
#include "format/text_field.h"
#include "format/unterminated_fields.h"
#include "inspector/common/count_capacity.h"
#include "inspector/common/count_words.h"
#include "inspector/common/display_text.h"

namespace stinfo::load {

namespace {

using Bytes = std::span<const unsigned char>;

// Indexed by member, as steps is in load_street_set, so the two orders must stay the same.
const char* const kIdentities[3] = {v2to3::format::kSt1Identity, v2to3::format::kSt2Identity,
                                    v2to3::format::kSt3Identity};

// Each file is read as far as the tables' capacities allow and no
// further: the segments (at most 4001) and names (at most 1501) its header
// counts, and one address record per segment read, or per segment the
// table can hold when there is no .st1.
class SetDecoder {
 public:
  SetDecoder(common::StreetContent& content, const SetMember (&members)[3])
      : content_(content), members_(members) {}

  // The header of member m, checked; false when the file is missing or short.
  bool header(std::size_t m, ReadPrefix& file);
  void segments(ReadPrefix& prefix);
  void addresses(ReadPrefix& prefix);
  void names(ReadPrefix& prefix);

 private:
  void problem(std::size_t m, const std::string& text) {
    // Unlike in the old file loader, a problem here sets no refused flag.
    content_.problems.push_back({members_[m].file, text});
  }
  void texts(std::size_t m, const v2to3::format::FieldNames& unterminated);
  // Reports the header bytes of member m that the format keeps zero and are not.
  void zero_bytes(std::size_t m, v2to3::format::ConstHeaderBytes head,
                  std::span<const v2to3::format::ZeroRun> runs);
  // How many whole records follow the header; reports a size that does not
  // match count records. what names one record ("segment").
  std::size_t records(std::size_t m, ReadPrefix& file, std::int64_t count, std::size_t record_size,
                      std::size_t capacity, const char* what);
  void check_bounds();

  common::StreetContent& content_;
  const SetMember (&members_)[3];
};

// Judges nothing but the length; what the header says is checked by the member's step. Those steps
// take the first 300 bytes without testing again, so none may run unless this answered true.
bool SetDecoder::header(std::size_t m, ReadPrefix& file) {
  const Bytes bytes = file.reach(v2to3::format::kV3HeaderSize);
  if (bytes.size() < v2to3::format::kV3HeaderSize) {
    problem(m, "truncated header: the file ends at byte " + std::to_string(bytes.size()) +
                   ", inside bytes 0 to 299");
    return false;
  }
  // Marks that the header could be read, not that the file is sound; addresses() and the final
  // comparison go by it.
  content_.set_files_read[m] = true;
  return true;
}

// The caller must have stored identities[m] and versions[m] before, as they are compared from the
// content. The checks are independent, so one file can gather a problem from each.
void SetDecoder::texts(std::size_t m, const v2to3::format::FieldNames& unterminated) {
  for (const char* field : unterminated) {
    problem(m, std::string("the header's ") + field + " has no terminator");
  }
  if (content_.identities[m] != kIdentities[m]) {
    problem(m, "identity " + common::quoted_text(content_.identities[m]) + ", not " +
                   common::quoted_text(kIdentities[m]));
  }
  if (content_.versions[m] != v2to3::format::kV3VersionText) {
    problem(m, "version " + common::quoted_text(content_.versions[m]) + ", not " +
                   common::quoted_text(v2to3::format::kV3VersionText));
  }
}

void SetDecoder::zero_bytes(std::size_t m, v2to3::format::ConstHeaderBytes head,
                            std::span<const v2to3::format::ZeroRun> runs) {
  const v2to3::format::NonZeroBytes found = nonzero_bytes(head, runs);
  if (found.count == 1) {
    problem(m, "1 header byte outside the fields is not 0: offset " + std::to_string(found.first));
  } else if (found.count > 1) {
    problem(m, std::to_string(found.count) +
                   " header bytes outside the fields are not 0, the first at offset " +
                   std::to_string(found.first));
  }
}

// Needs the whole header held, because the last line subtracts its size from the bytes held in
// unsigned arithmetic.
std::size_t SetDecoder::records(std::size_t m, ReadPrefix& file, std::int64_t count,
                                std::size_t record_size, std::size_t capacity, const char* what) {
  // With 2 records of 30 bytes, say, the file is expected to have 300 + 60 = 360 bytes, and a
  // longer one is reported just as a shorter one is. A negative count gives no size to compare
  // with.
  const auto expected = static_cast<std::int64_t>(v2to3::format::kV3HeaderSize) +
                        count * static_cast<std::int64_t>(record_size);
  if (count >= 0 && file.size() != expected) {
    const bool one = count == 1;
    problem(m, "file size " + std::to_string(file.size()) +
                   " does not match its header: " + std::to_string(count) + " " + what +
                   (one ? "" : "s") + " of " + std::to_string(record_size) + " bytes take" +
                   (one ? "s " : " ") + std::to_string(expected) + " bytes");
  }
  // Keeps a wild count from steering the read: a negative one reads no records, and 5000 segments
  // become the 4001 the table holds.
  const auto wanted = static_cast<std::size_t>(
      std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(capacity)));
  const Bytes bytes =
      file.reach(static_cast<std::int64_t>(v2to3::format::kV3HeaderSize + wanted * record_size));
  // Whole records alone count: with 2 wanted of 30 bytes and 350 bytes held, (350 - 300) / 30
  // gives 1.
  return std::min(wanted, (bytes.size() - v2to3::format::kV3HeaderSize) / record_size);
}

void SetDecoder::segments(ReadPrefix& prefix) {
  const v2to3::format::St1Header h =
      v2to3::format::decode_st1_header(prefix.bytes().first<v2to3::format::kV3HeaderSize>());
  content_.identities[0] = h.identity;
  content_.versions[0] = h.version;
  content_.title = h.map_title;
  content_.P1 = h.P1;
  content_.stored_bounds = h.bounds;
  // The header stores the last index, so 9 means ten segments; it is widened first so that the sum
  // is made in 64 bits.
  content_.segment_count = static_cast<std::int64_t>(h.segment_last_index) + 1;
  texts(0, v2to3::format::unterminated_st1_texts(
               prefix.bytes().first<v2to3::format::kV3HeaderSize>()));
  zero_bytes(0, prefix.bytes().first<v2to3::format::kV3HeaderSize>(), v2to3::format::kSt1ZeroRuns);
  // Reported without stopping, since records() cuts the count to the capacity.
  if (const auto outside = common::count_outside_capacity("segment", content_.segment_count,
                                                          v2to3::format::kSegmentCapacity)) {
    problem(0, *outside);
  }
  const std::size_t total =
      records(0, prefix, content_.segment_count, v2to3::format::kSegmentRecordV3Size,
              v2to3::format::kSegmentCapacity, "segment");
  // Taken after records(), whose reach() may have moved the bytes.
  const Bytes file = prefix.bytes();
  content_.new_segments.reserve(total);
  std::size_t reserved = 0;
  std::size_t first_reserved = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const auto record =
        file.subspan(v2to3::format::kV3HeaderSize + i * v2to3::format::kSegmentRecordV3Size);
    // The && makes the counter rise just for records with a nonzero reserved word, and its old
    // value is 0 for the first alone. Segments 4, 7 and 9 give a count of 3 in one problem that
    // names segment 4.
    if (nonzero_bytes(record.first<v2to3::format::kSegmentRecordV3Size>(),
                      v2to3::format::kSegmentV3ZeroRuns)
                .count != 0 &&
        reserved++ == 0) {
      first_reserved = i;
    }
    content_.new_segments.push_back(
        v2to3::format::decode_segment_v3(record.first<v2to3::format::kSegmentRecordV3Size>()));
    const std::uint16_t flags = content_.new_segments.back().flags;
    if (!v2to3::format::flags_from_some_attributes(flags)) {
      problem(0, "segment " + std::to_string(i) + " flags " + common::hex_word(flags) +
                     ": no version 2.0 kind gives these bits");
    }
  }
  if (reserved != 0) {
    problem(0, common::count_words(static_cast<std::int64_t>(reserved), "segment", "segments") +
                   " with a reserved word (offset " +
                   std::to_string(v2to3::format::kSegmentV3ReservedAt) + ") that is not 0, " +
                   (reserved == 1 ? "" : "the first ") + "segment " +
                   std::to_string(first_reserved));
  }
  // Comes last, as it needs the decoded segments and the stored bounds in the content.
  check_bounds();
}

void SetDecoder::check_bounds() {
  const std::optional<v2to3::format::SegmentBounds> span = spanned_bounds(content_);
  const v2to3::format::SegmentBounds& s = *content_.stored_bounds;
  // Both counts must be 1, so a longer table cut down to one decoded segment is not taken for this
  // case. It returns before the containment test, so the fixed box is not held against the
  // segment.
  if (content_.new_segments.size() == 1 && content_.segment_count == 1 &&
      std::memcmp(&s, &v2to3::format::kSingleSegmentBounds, sizeof s) == 0) {
    content_.notes.push_back(
        {members_[0].file, "a map of one segment: the stored bounds are the fixed box " +
                               common::bounds_text(v2to3::format::kSingleSegmentBounds) +
                               " the translator writes"});
    return;
  }
  // Containment, not equality: stored x from 0 to 100 passes for segments from 10 to 90 or from 0
  // to 100, and fails for -1 to 90. Without a span there is nothing to compare.
  if (span && (span->min_x < s.min_x || span->min_y < s.min_y || span->max_x > s.max_x ||
               span->max_y > s.max_y)) {
    problem(0, "the stored bounds " + common::bounds_text(s) +
                   " do not contain the segments, which span " + common::bounds_text(*span));
  }
}

void SetDecoder::addresses(ReadPrefix& prefix) {
  // A view of the bytes held now; finish with it before reach() below, which may move them.
  const auto head = prefix.bytes().first<v2to3::format::kV3HeaderSize>();
  const v2to3::format::St2Header h = v2to3::format::decode_st2_header(head);
  content_.identities[1] = h.identity;
  content_.versions[1] = h.version;
  texts(1, v2to3::format::unterminated_st23_texts(head));
  zero_bytes(1, head, v2to3::format::kSt2ZeroRuns);
  // The number of records comes from the file size, not the header. A file of 350 bytes has 50
  // behind the header: one record of 34 and 16 bytes over, which is a problem.
  const std::int64_t body = prefix.size() - static_cast<std::int64_t>(v2to3::format::kV3HeaderSize);
  const auto record_size = static_cast<std::int64_t>(v2to3::format::kAddressRecordV3Size);
  if (body % record_size != 0) {
    problem(1, "file size " + std::to_string(prefix.size()) +
                   " is not the header and a whole number of 34-byte records (" +
                   std::to_string(body / record_size) + " records and " +
                   std::to_string(body % record_size) + " bytes)");
  }
  // Counts the whole records in the file, also those not read below, for load_street_set to
  // compare with the segments.
  content_.address_records = body / record_size;
  // One record per segment read, or per segment the table holds.
  const std::size_t owners =
      content_.set_files_read[0] ? content_.new_segments.size() : v2to3::format::kSegmentCapacity;
  const auto wanted = std::min(static_cast<std::size_t>(content_.address_records), owners);
  const Bytes file = prefix.reach(static_cast<std::int64_t>(v2to3::format::kV3HeaderSize) +
                                  static_cast<std::int64_t>(wanted) * record_size);
  // A short read can leave fewer bytes than asked for, so the records are counted again.
  const std::size_t whole = std::min(
      wanted, (file.size() - v2to3::format::kV3HeaderSize) / v2to3::format::kAddressRecordV3Size);
  content_.new_addresses.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    const auto record =
        file.subspan(v2to3::format::kV3HeaderSize + i * v2to3::format::kAddressRecordV3Size)
            .first<v2to3::format::kAddressRecordV3Size>();
    for (const char* tag : v2to3::format::unterminated_address_v3_tags(record)) {
      problem(1, "address " + std::to_string(i) + " " + tag + " has no terminator");
    }
    content_.new_addresses.push_back(v2to3::format::decode_address_v3(record));
  }
}

// Goes the way of segments(): identity and version are stored before texts() compares them, and a
// count outside the capacity is reported and then cut by records().
void SetDecoder::names(ReadPrefix& prefix) {
  const v2to3::format::St3Header h =
      v2to3::format::decode_st3_header(prefix.bytes().first<v2to3::format::kV3HeaderSize>());
  content_.identities[2] = h.identity;
  content_.versions[2] = h.version;
  content_.name_count = static_cast<std::int64_t>(h.name_last_index) + 1;
  texts(2, v2to3::format::unterminated_st23_texts(
               prefix.bytes().first<v2to3::format::kV3HeaderSize>()));
  zero_bytes(2, prefix.bytes().first<v2to3::format::kV3HeaderSize>(), v2to3::format::kSt3ZeroRuns);
  if (const auto outside = common::count_outside_capacity("street name", content_.name_count,
                                                          v2to3::format::kNameCapacity)) {
    problem(2, *outside);
  }
  const std::size_t total = records(2, prefix, content_.name_count, v2to3::format::kNameRecordSize,
                                    v2to3::format::kNameCapacity, "name");
  const Bytes file = prefix.bytes();
  content_.names.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto record =
        file.subspan(v2to3::format::kV3HeaderSize + i * v2to3::format::kNameRecordSize)
            .first<v2to3::format::kNameRecordSize>();
    if (!v2to3::format::has_terminator(record)) {
      problem(2, "name " + std::to_string(i) + " has no terminator");
    }
    content_.names.emplace_back(v2to3::format::decode_name_record(record).name);
  }
}

}  // namespace

common::StreetContent load_street_set(const std::string& base, const SetMember (&members)[3]) {
  common::StreetContent content;
  content.format = common::StreetFormat::kNewSet;
  content.name = base;
  for (std::size_t m = 0; m < 3; ++m) {
    // Filled in before decoding, so a missing member is still named in the content.
    content.set_files[m] = members[m].file;
  }
  SetDecoder decoder(content, members);
  using Step = void (SetDecoder::*)(ReadPrefix&);
  // The index of a step is the index of its file; segments must stay ahead of addresses.
  const Step steps[3] = {&SetDecoder::segments, &SetDecoder::addresses, &SetDecoder::names};
  for (std::size_t m = 0; m < 3; ++m) {
    // Without a source there is nothing to decode, and present chooses between unreadable and
    // missing in the message. The other members are still decoded.
    if (members[m].source == nullptr) {
      content.problems.push_back(
          {members[m].file, (members[m].present ? "unreadable: " : "missing from the set: ") +
                                members[m].unreadable});
      continue;
    }
    ReadPrefix file(*members[m].source);
    if (decoder.header(m, file)) {
      (decoder.*steps[m])(file);
    }
  }
  // The translator writes one address record per segment for as many as
  // the old file had, so fewer is sound and more cannot come from it.
  const std::int64_t addresses = content.address_records;
  // The segments decoded, not the number the header claims.
  const auto segments = static_cast<std::int64_t>(content.new_segments.size());
  // Without this, a member that was not read would look like one with no records.
  const bool both = content.set_files_read[0] && content.set_files_read[1];
  // For 10 segments, 12 records are a problem, 8 a note, and 10 neither.
  if (both && addresses > segments) {
    content.problems.push_back(
        {members[1].file, common::count_words(addresses, "address record", "address records") +
                              " for " + common::count_words(segments, "segment", "segments") +
                              ": more records than segments"});
  } else if (both && addresses < segments) {
    content.notes.push_back(
        {members[1].file, common::count_words(addresses, "address record", "address records") +
                              " for " + common::count_words(segments, "segment", "segments") +
                              ": the last segments have none, as when the old file "
                              "has fewer address records or the conversion ended Incomplete"});
  }
  return content;
}

}  // namespace stinfo::load
