/*
 * Decodes an old street file front to back through one growing prefix, so its offsets count from
 * byte 0 of the file. load_old_street_file chains the steps with &&, and their order matters:
 * segments() finds where the names start, names() finds where the title starts, and the address
 * area can be placed once both counts are known. A step that fails ends the chain, and what was
 * decoded before it stays in the content. Refusals also set the refused flag, while notes leave it
 * alone.
 */
#include "inspector/load/old_file_loader.h"

#include <algorithm>
#include <cstring>

#include "format/parameter_line.h"
#include "format/street_file_v2_checks.h"
#include "format/text_field.h"
#include "format/unterminated_fields.h"
#include "inspector/common/count_capacity.h"
#include "inspector/common/count_words.h"
#include "inspector/common/display_text.h"

namespace stinfo::load {

namespace {

using Bytes = std::span<const unsigned char>;

// Reads the file front to back as far as each part needs, the address
// area only as far as the records of the segments.
class OldFileDecoder {
 public:
  OldFileDecoder(const ByteSource& source, common::StreetContent& content)
      : file_(source), content_(content) {}

  // Each step answers false when the translator could not go on past it.
  bool header();
  bool segments();
  bool names();
  bool title();
  bool parameters();
  void addresses();

 private:
  // What the translator refuses or stops on is a problem; what it reads
  // and converts all the same, a note.
  void refusal(const std::string& text) {
    // The one place that adds a problem here, so in this decoder a problem and the refused flag go
    // together.
    content_.problems.push_back({content_.name, text});
    content_.refused = true;
  }
  void note(const std::string& text) { content_.notes.push_back({content_.name, text}); }
  // True when the part of size bytes at offset is there; otherwise reports
  // where the file ends.
  bool present(std::int64_t offset, std::int64_t size, const std::string& part);
  std::string block_text(std::int64_t offset, const char* block);
  bool count(std::int64_t offset, const char* what, std::size_t capacity, std::int64_t& value);

  ReadPrefix file_;
  common::StreetContent& content_;
  // Set by segments(); not valid before it has run.
  std::int64_t names_at_ = 0;
  // Set by names(); the parameter block is placed from it too.
  std::int64_t title_at_ = 0;
};

// Reads first and judges after, since a short read lowers size() to the bytes that came. With 12
// bytes in the file, a part of 4 bytes at offset 10 is reported as ending at byte 12, inside bytes
// 10 to 13.
bool OldFileDecoder::present(std::int64_t offset, std::int64_t size, const std::string& part) {
  file_.reach(offset + size);
  if (offset + size <= file_.size()) {
    return true;
  }
  refusal("truncated " + part + ": the file ends at byte " + std::to_string(file_.size()) +
          ", inside bytes " + std::to_string(offset) + " to " + std::to_string(offset + size - 1));
  return false;
}

// The caller must have had present() confirm the block: this slices bytes already held and reads
// none. A missing terminator is a note, and decoding goes on.
std::string OldFileDecoder::block_text(std::int64_t offset, const char* block) {
  const v2to3::format::TextBlockBytes field = file_.bytes()
                                                  .subspan(static_cast<std::size_t>(offset))
                                                  .first<v2to3::format::kTextBlockSize>();
  if (!v2to3::format::has_terminator(field)) {
    note(std::string(block) + " has no terminator");
  }
  char text[v2to3::format::kTextBlockSize];
  v2to3::format::decode_text_block(field, text);
  return text;
}

// The value is written before the capacity check, so a count that is refused still shows in the
// content. When the field itself is cut off, value keeps what it had.
bool OldFileDecoder::count(std::int64_t offset, const char* what, std::size_t capacity,
                           std::int64_t& value) {
  if (!present(offset, v2to3::format::kCountFieldSize, std::string(what) + " count")) {
    return false;
  }
  const auto field = file_.bytes()
                         .subspan(static_cast<std::size_t>(offset))
                         .first<v2to3::format::kCountFieldSize>();
  // The file stores the index of the last record, so 9 stands for ten records.
  value = v2to3::format::decode_last_index(field) + 1;
  if (const auto outside = common::count_outside_capacity(what, value, capacity)) {
    refusal(*outside);
    return false;
  }
  return true;
}

bool OldFileDecoder::header() {
  if (!present(0, v2to3::format::kTextBlockSize, "header block")) {
    return false;
  }
  // Stored before the check, so that a file refused for its first word still shows its header.
  content_.header = block_text(0, "header block");
  const v2to3::format::V2HeaderCheck check =
      v2to3::format::check_v2_header(content_.header.c_str());
  if (check.verdict == v2to3::format::V2HeaderVerdict::kNotStreetFile) {
    refusal("not a street file: the header's first word is " +
            common::quoted_text(check.first_word) + ", not \"Street\"");
    return false;
  }
  content_.version = check.version_word;
  if (check.verdict == v2to3::format::V2HeaderVerdict::kOtherVersion) {
    refusal("another version: the header's fourth word is " +
            common::quoted_text(content_.version) + ", not 1.0 or 2.0");
  }
  // The layout is the same whatever the version word says, so decoding
  // goes on to show what the file holds.
  return true;
}

bool OldFileDecoder::segments() {
  // The counts are not known yet; zeros do as long as the two offsets taken from this layout do
  // not depend on them.
  const v2to3::format::V2Layout none = v2to3::format::v2_layout(0, 0);
  if (!count(none.segment_count, "segment", v2to3::format::kSegmentCapacity,
             content_.segment_count)) {
    return false;
  }
  const auto total = static_cast<std::size_t>(content_.segment_count);
  const std::int64_t table = none.segment_table;
  // The name count lies right behind the segment table, so this offset is also the table's end and
  // gives its size below.
  names_at_ = v2to3::format::v2_layout(content_.segment_count, 0).name_count;
  // Use this view before the next reach() to a larger end, which may move the bytes it points
  // into.
  const Bytes bytes = file_.reach(names_at_);
  content_.old_segments.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto at = static_cast<std::size_t>(table) + i * v2to3::format::kSegmentRecordV2Size;
    // A table cut short still gives the whole records before the cut; present() below then reports
    // where the file ends.
    if (at + v2to3::format::kSegmentRecordV2Size > bytes.size()) {
      break;
    }
    content_.old_segments.push_back(v2to3::format::decode_segment_v2(
        bytes.subspan(at).first<v2to3::format::kSegmentRecordV2Size>()));
  }
  return present(table, names_at_ - table,
                 "segment table of " + common::count_words(total, "segment", "segments"));
}

bool OldFileDecoder::names() {
  if (!count(names_at_, "street name", v2to3::format::kNameCapacity, content_.name_count)) {
    return false;
  }
  // Both counts are needed here, as the title block lies behind both tables.
  const v2to3::format::V2Layout layout =
      v2to3::format::v2_layout(content_.segment_count, content_.name_count);
  const auto total = static_cast<std::size_t>(content_.name_count);
  const Bytes bytes = file_.reach(layout.title_block);
  content_.names.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    const auto at =
        static_cast<std::size_t>(layout.name_table) + i * v2to3::format::kNameRecordSize;
    if (at + v2to3::format::kNameRecordSize > bytes.size()) {
      break;
    }
    const auto record = bytes.subspan(at).first<v2to3::format::kNameRecordSize>();
    // Cut to 29 characters by the conversion: one of its changes.
    if (!v2to3::format::has_terminator(record)) {
      ++content_.names_without_terminator;
    }
    content_.names.emplace_back(v2to3::format::decode_name_record(record).name);
  }
  title_at_ = layout.title_block;
  return present(layout.name_table, title_at_ - layout.name_table,
                 "street-name table of " + common::count_words(total, "name", "names"));
}

bool OldFileDecoder::title() {
  if (!present(title_at_, v2to3::format::kTextBlockSize, "title block")) {
    return false;
  }
  const std::string text = block_text(title_at_, "title block");
  const std::size_t cr = text.find('\r');
  // Without a carriage return cr is npos, and substr takes the whole text.
  content_.title = text.substr(0, cr);
  if (cr != std::string::npos) {
    // What follows the carriage return, a line feed ending the line aside.
    std::string rest = text.substr(cr + 1);
    // A text of Main, return, line feed counts 0 characters after the return; with ab behind the
    // line feed it counts 3, the line feed included.
    if (rest == "\n") {
      rest.clear();
    }
    content_.title_after_return = static_cast<std::int64_t>(rest.size());
  }
  return true;
}

bool OldFileDecoder::parameters() {
  const std::int64_t at = title_at_ + static_cast<std::int64_t>(v2to3::format::kTextBlockSize);
  if (!present(at, v2to3::format::kTextBlockSize, "parameter block")) {
    return false;
  }
  const std::string text = block_text(at, "parameter block");
  const v2to3::format::ParameterLine line = v2to3::format::scan_parameter_line(text.c_str());
  // P1 is kept even from a line that is refused below: with three numbers read, P1 is set and the
  // problem says 3 read.
  if (line.converted >= 1) {
    content_.P1 = line.P1;
  }
  content_.parameters_after_p1 = line.later_not_zero;
  if (!is_complete_parameter_line(line)) {
    refusal("the parameter block does not hold eight numbers (" + std::to_string(line.converted) +
            " read)");
    return false;
  }
  return true;
}

void OldFileDecoder::addresses() {
  const std::int64_t area =
      v2to3::format::v2_layout(content_.segment_count, content_.name_count).address_area;
  const std::int64_t bytes = file_.size() - area;
  content_.address_area_bytes = bytes;
  // Integer division drops a partial record at the end, which is noted below. With 12 whole
  // records and 10 segments, 10 are read and address_records still becomes 12.
  const std::int64_t whole = bytes / static_cast<std::int64_t>(v2to3::format::kAddressRecordV2Size);
  const std::int64_t wanted = content_.segment_count;
  // Only the records of the segments are read; the rest are counted.
  const std::int64_t read = std::min(whole, wanted);
  const Bytes held =
      file_.reach(area + read * static_cast<std::int64_t>(v2to3::format::kAddressRecordV2Size));
  // The read may come back short, so the records are counted again from the bytes held. The
  // subtraction is unsigned and needs held to reach at least to area.
  const auto listed =
      std::min(static_cast<std::size_t>(read), (held.size() - static_cast<std::size_t>(area)) /
                                                   v2to3::format::kAddressRecordV2Size);
  content_.old_addresses.reserve(listed);
  for (std::size_t i = 0; i < listed; ++i) {
    const auto record =
        held.subspan(static_cast<std::size_t>(area) + i * v2to3::format::kAddressRecordV2Size)
            .first<v2to3::format::kAddressRecordV2Size>();
    // Tag 2 is not carried; a tag 1 or tag 3 that fills its field is cut
    // one shorter, one of the conversion's changes.
    bool full = false;
    for (const char* tag : v2to3::format::unterminated_address_v2_tags(record)) {
      if (std::strcmp(tag, "tag2") == 0) {
        note("address " + std::to_string(i) + " " + tag + " has no terminator");
      } else {
        full = true;
      }
    }
    // Counts records, not tags: one whose tag 1 and tag 3 are both full adds 1.
    content_.records_with_full_tags += full ? 1 : 0;
    content_.old_addresses.push_back(v2to3::format::decode_address_v2(record));
  }
  content_.address_records = whole;
  const std::int64_t partial =
      bytes % static_cast<std::int64_t>(v2to3::format::kAddressRecordV2Size);
  // Fewer or more records than segments are among the conversion's
  // changes (conversion_changes.h), which count them from these figures.
  if (partial != 0) {
    note("the address area of " + common::count_words(bytes, "byte", "bytes") +
         " ends in a partial record of " + common::count_words(partial, "byte", "bytes") +
         ", which the conversion does not use");
  }
}

}  // namespace

common::StreetContent load_old_street_file(const ByteSource& source, const std::string& name) {
  common::StreetContent content;
  content.format = common::StreetFormat::kOldFile;
  content.name = name;
  OldFileDecoder decoder(source, content);
  if (decoder.header() && decoder.segments() && decoder.names() && decoder.title() &&
      decoder.parameters()) {
    decoder.addresses();
  }
  return content;
}

common::StreetContent load_old_street_file(Bytes bytes, const std::string& name) {
  // The temporary MemoryBytes lives until the load returns, and the caller's bytes need to last
  // just as long.
  return load_old_street_file(MemoryBytes(bytes), name);
}

}  // namespace stinfo::load
