/*
 * Turns the bytes of an old street file into a StreetContent, reading front to back: header,
 * segments, names, title, parameters, addresses. The steps must run in that order, because the
 * segment and name counts read on the way fix where the later blocks lie. The decoder keeps those
 * offsets between steps and writes what it finds straight into the content. A step that returns
 * false ends the decoding, but what was decoded before it is still returned, with the problems
 * noted so far.
 */
#include "inspector/old_file_loader.h"

#include <cstring>

#include "format/parameter_line.h"
#include "format/text_field.h"
#include "format/unterminated_fields.h"
#include "text/text_utils.h"

namespace {

using Bytes = std::span<const unsigned char>;

// Holds a view of the bytes and a reference to the content, so both must outlive it.
class OldFileDecoder {
 public:
  OldFileDecoder(Bytes bytes, StreetContent& content) : bytes_(bytes), content_(content) {}

  // Each step answers false when the translator could not go on past it.
  bool header();
  bool segments();
  bool names();
  bool title();
  bool parameters();
  void addresses();

 private:
  // Problems are filed under content_.name, so the name has to be set before decoding starts.
  void problem(const std::string& text) { content_.problems.push_back({content_.name, text}); }
  // Marks the content as refused but stops nothing by itself; the step's return value decides
  // whether decoding goes on.
  void refusal(const std::string& text) {
    problem(text);
    content_.refused = true;
  }
  // True when the part of size bytes at offset is there; otherwise reports
  // where the file ends.
  bool present(std::int64_t offset, std::int64_t size, const std::string& part);
  std::string block_text(std::int64_t offset, const char* block);
  bool count(std::int64_t offset, const char* what, std::size_t capacity, std::int64_t& value);

  Bytes bytes_;
  StreetContent& content_;
  // Set by segments() and read by names().
  std::int64_t names_at_ = 0;
  // Set by names() and read by title() and parameters().
  std::int64_t title_at_ = 0;
};

std::int64_t file_size(Bytes bytes) {
  return static_cast<std::int64_t>(bytes.size());
}

// With a file of 120 bytes, a part of 50 bytes at offset 100 is refused as ending at byte 120,
// inside bytes 100 to 149.
bool OldFileDecoder::present(std::int64_t offset, std::int64_t size, const std::string& part) {
  if (offset + size <= file_size(bytes_)) {
    return true;
  }
  refusal("truncated " + part + ": the file ends at byte " + std::to_string(bytes_.size()) +
          ", inside bytes " + std::to_string(offset) + " to " + std::to_string(offset + size - 1));
  return false;
}

// The caller must have checked the block with present() first, since subspan and first do no
// bounds check of their own. A missing terminator is noted as a problem, yet the text is still
// decoded and returned.
std::string OldFileDecoder::block_text(std::int64_t offset, const char* block) {
  const TextBlockBytes field =
      bytes_.subspan(static_cast<std::size_t>(offset)).first<kTextBlockSize>();
  if (!has_terminator(field)) {
    problem(std::string(block) + " has no terminator");
  }
  char text[kTextBlockSize];
  decode_text_block(field, text);
  return text;
}

bool OldFileDecoder::count(std::int64_t offset, const char* what, std::size_t capacity,
                           std::int64_t& value) {
  if (!present(offset, kCountFieldSize, std::string(what) + " count")) {
    return false;
  }
  const auto field = bytes_.subspan(static_cast<std::size_t>(offset)).first<kCountFieldSize>();
  // The file stores the last index, not the count: -1 gives 0, an empty table, while -2 gives -1
  // and is refused. The value is stored before the range check, so a refused count still shows in
  // the content.
  value = decode_last_index(field) + 1;
  if (value < 0 || value > static_cast<std::int64_t>(capacity)) {
    refusal(std::string(what) + " count " + std::to_string(value) + " is outside 0.." +
            std::to_string(capacity));
    return false;
  }
  return true;
}

bool OldFileDecoder::header() {
  if (!present(0, kTextBlockSize, "header block")) {
    return false;
  }
  content_.header = block_text(0, "header block");
  char word[kTextBlockSize];
  extract_word(content_.header.c_str(), word, 1, 0);
  if (std::strcmp(word, kV2FirstWord) != 0) {
    refusal("not a street file: the header's first word is \"" + std::string(word) +
            "\", not \"Street\"");
    return false;
  }
  // Reached only when the first word matched, so version stays unset for a file of another kind.
  extract_word(content_.header.c_str(), word, 4, 0);
  content_.version = word;
  if (std::strcmp(word, kV2Versions[0]) != 0 && std::strcmp(word, kV2Versions[1]) != 0) {
    refusal("another version: the header's fourth word is \"" + content_.version +
            "\", not 1.0 or 2.0");
  }
  // The layout is the same whatever the version word says, so decoding
  // goes on to show what the file holds.
  return true;
}

bool OldFileDecoder::segments() {
  // Zero counts will do here, as only the positions of the segment count and the table's start are
  // taken from this layout.
  const V2Layout none = v2_layout(0, 0);
  if (!count(none.segment_count, "segment", kSegmentCapacity, content_.segment_count)) {
    return false;
  }
  const auto total = static_cast<std::size_t>(content_.segment_count);
  const std::int64_t table = none.segment_table;
  // count() has already held the total to the table's capacity, so a damaged count cannot ask for
  // a huge reservation.
  content_.old_segments.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto at = static_cast<std::size_t>(table) + i * kSegmentRecordV2Size;
    // A cut table still yields its whole records. The loop ends at the first partial one, and
    // present() below reports the cut, so old_segments can be shorter than segment_count.
    if (at + kSegmentRecordV2Size > bytes_.size()) {
      break;
    }
    content_.old_segments.push_back(
        decode_segment_v2(bytes_.subspan(at).first<kSegmentRecordV2Size>()));
  }
  names_at_ = v2_layout(content_.segment_count, 0).name_count;
  return present(table, names_at_ - table,
                 "segment table of " + std::to_string(total) + " segments");
}

bool OldFileDecoder::names() {
  if (!count(names_at_, "street name", kNameCapacity, content_.name_count)) {
    return false;
  }
  // Laid out again with both counts, because the title's position depends on the number of names
  // as well.
  const V2Layout layout = v2_layout(content_.segment_count, content_.name_count);
  const auto total = static_cast<std::size_t>(content_.name_count);
  content_.names.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto at = static_cast<std::size_t>(layout.name_table) + i * kNameRecordSize;
    if (at + kNameRecordSize > bytes_.size()) {
      break;
    }
    const auto record = bytes_.subspan(at).first<kNameRecordSize>();
    if (!has_terminator(record)) {
      problem("name " + std::to_string(i) + " has no terminator");
    }
    content_.names.emplace_back(decode_name_record(record).name);
  }
  title_at_ = layout.title_block;
  return present(layout.name_table, title_at_ - layout.name_table,
                 "street-name table of " + std::to_string(total) + " names");
}

bool OldFileDecoder::title() {
  if (!present(title_at_, kTextBlockSize, "title block")) {
    return false;
  }
  const std::string text = block_text(title_at_, "title block");
  // Keeps the text before the first carriage return; without one, find gives npos and the whole
  // text is kept.
  content_.title = text.substr(0, text.find('\r'));
  return true;
}

bool OldFileDecoder::parameters() {
  const std::int64_t at = title_at_ + static_cast<std::int64_t>(kTextBlockSize);
  if (!present(at, kTextBlockSize, "parameter block")) {
    return false;
  }
  const std::string text = block_text(at, "parameter block");
  const ParameterLine line = scan_parameter_line(text.c_str());
  // The first value is kept even when the line is refused below: with three numbers read, P1 is
  // set and the step still returns false.
  if (line.converted >= 1) {
    content_.P1 = line.P1;
  }
  if (line.converted != kParameterLineValues) {
    refusal("the parameter block does not hold eight numbers (" + std::to_string(line.converted) +
            " read)");
    return false;
  }
  return true;
}

void OldFileDecoder::addresses() {
  const auto area =
      static_cast<std::size_t>(v2_layout(content_.segment_count, content_.name_count).address_area);
  // This subtraction is unsigned and would wrap if the area began past the end of the file, so
  // addresses() may run only after all the earlier steps have returned true.
  const std::size_t bytes = bytes_.size() - area;
  content_.address_area_bytes = static_cast<std::int64_t>(bytes);
  // With 50 bytes left, two whole 20-byte records are decoded and the other 10 bytes are reported.
  // For three segments the count mismatch is then reported as well.
  const std::size_t whole = bytes / kAddressRecordV2Size;
  content_.old_addresses.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    const auto record =
        bytes_.subspan(area + i * kAddressRecordV2Size).first<kAddressRecordV2Size>();
    for (const char* tag : unterminated_address_v2_tags(record)) {
      problem("address " + std::to_string(i) + " " + tag + " has no terminator");
    }
    content_.old_addresses.push_back(decode_address_v2(record));
  }
  if (bytes % kAddressRecordV2Size != 0) {
    problem("the address area of " + std::to_string(bytes) +
            " bytes is not a whole number of 20-byte records (" + std::to_string(whole) +
            " records and " + std::to_string(bytes % kAddressRecordV2Size) + " bytes)");
  }
  const auto wanted = static_cast<std::size_t>(content_.segment_count);
  // A mismatch is a problem, not a refusal; records beyond the segment count have been decoded and
  // kept too.
  if (whole != wanted) {
    problem(std::to_string(whole) + " address records for " + std::to_string(wanted) + " segments" +
            (whole < wanted ? ": the last segments have none" : ""));
  }
}

}  // namespace

StreetContent load_old_street_file(Bytes bytes, const std::string& name) {
  StreetContent content;
  content.format = StreetFormat::kOldFile;
  content.name = name;
  OldFileDecoder decoder(bytes, content);
  // The && chain stops at the first step that returns false, so no step runs on offsets an earlier
  // one failed to set.
  if (decoder.header() && decoder.segments() && decoder.names() && decoder.title() &&
      decoder.parameters()) {
    decoder.addresses();
  }
  return content;
}
