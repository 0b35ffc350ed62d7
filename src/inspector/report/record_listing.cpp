/*
 * Prints the records as plain text tables: segments first, then the address table that fits the
 * format, then the street names. Each table has a line with its total, a line of headings and one
 * line per record. Headings and values go through the same padding helpers, and the columns line
 * up only while both use the same widths.
 */
#include "inspector/report/record_listing.h"

#include <cstdio>
#include <string>

#include "inspector/common/display_text.h"

namespace stinfo::report {

namespace {

// Pads on the left: "-42" in width 7 gets four spaces. Longer text is kept whole, and the size
// test must come first because the unsigned subtraction would wrap around.
std::string right(const std::string& text, int width) {
  const auto pad = static_cast<std::size_t>(width);
  return text.size() >= pad ? text : std::string(pad - text.size(), ' ') + text;
}

// The extra space lies outside the width, so a value that overflows its column still stays apart
// from the next one.
std::string column(const std::string& text, int width) {
  return right(text, width) + " ";
}

// The same for text set to the left, used for tags.
std::string left_column(const std::string& text, int width) {
  const auto pad = static_cast<std::size_t>(width);
  return text.size() >= pad ? text + " " : text + std::string(pad - text.size(), ' ') + " ";
}

void write_segments(const common::StreetContent& content, bool names_by_word, std::ostream& out) {
  const bool old = content.format == common::StreetFormat::kOldFile;
  // The widths here are repeated in the row loop below, and a change to one needs the same change
  // in the other.
  out << "segments: " << segment_total(content) << '\n'
      << column("index", 6) << column("x1", 7) << column("y1", 7) << column("x2", 7)
      << column("y2", 7) << column("carried", 8) << column(old ? "attributes" : "flags", 10)
      << column("kind", 5) << (names_by_word ? "subkind name\n" : "subkind\n");
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    const v2to3::format::SegmentEnds e = segment_ends(content, i);
    // One column serves both formats; its heading says whether the word is the old attributes or
    // the new flags.
    const std::uint16_t word =
        old ? content.old_segments[i].attributes : content.new_segments[i].flags;
    out << column(std::to_string(i), 6) << column(std::to_string(e.x1), 7)
        << column(std::to_string(e.y1), 7) << column(std::to_string(e.x2), 7)
        << column(std::to_string(e.y2), 7)
        << column(std::to_string(segment_carried_word(content, i)), 8)
        << column(common::hex_word(word), 10) << column(std::to_string(segment_kind(content, i)), 5)
        << right(std::to_string(segment_subkind(content, i)), 7);
    if (names_by_word) {
      // The name brings its own leading space, so a line without one ends right after the subkind
      // with no trailing blank.
      const std::string* name = name_by_carried_word(content, i);
      if (name != nullptr) {
        out << ' ' << common::quoted_text(*name);
      }
    }
    out << '\n';
  }
}

// Tag 3 is the last column and is not padded, since nothing follows it.
void write_old_addresses(const common::StreetContent& content, std::ostream& out) {
  out << "addresses: " << content.old_addresses.size() << '\n'
      << column("index", 6) << column("first", 11) << column("second", 11) << left_column("tag1", 6)
      << left_column("tag2", 6) << "tag3\n";
  for (std::size_t i = 0; i < content.old_addresses.size(); ++i) {
    const v2to3::format::AddressRecordV2& a = content.old_addresses[i];
    out << column(std::to_string(i), 6) << column(std::to_string(a.first_address), 11)
        << column(std::to_string(a.second_address), 11)
        << left_column(common::quoted_text(a.tag1), 6)
        << left_column(common::quoted_text(a.tag2), 6) << common::quoted_text(a.tag3) << '\n';
  }
}

// Width 10 for the tags is set by the longest padded heading, "right_tag1"; the quoted tags are
// padded to match.
void write_new_addresses(const common::StreetContent& content, std::ostream& out) {
  out << "addresses: " << content.new_addresses.size() << '\n'
      << column("index", 6) << column("left_from", 11) << column("left_to", 11)
      << column("right_from", 11) << column("right_to", 11) << left_column("left_tag1", 10)
      << left_column("right_tag1", 10) << left_column("left_tag3", 10) << "right_tag3\n";
  for (std::size_t i = 0; i < content.new_addresses.size(); ++i) {
    const v2to3::format::AddressRecordV3& a = content.new_addresses[i];
    out << column(std::to_string(i), 6) << column(std::to_string(a.left_from), 11)
        << column(std::to_string(a.left_to), 11) << column(std::to_string(a.right_from), 11)
        << column(std::to_string(a.right_to), 11)
        << left_column(common::quoted_text(a.left_tag1), 10)
        << left_column(common::quoted_text(a.right_tag1), 10)
        << left_column(common::quoted_text(a.left_tag3), 10) << common::quoted_text(a.right_tag3)
        << '\n';
  }
}

}  // namespace

void write_records(const common::StreetContent& content, std::ostream& out, bool names_by_word) {
  write_segments(content, names_by_word, out);
  if (content.format == common::StreetFormat::kOldFile) {
    write_old_addresses(content, out);
  } else {
    write_new_addresses(content, out);
  }
  out << "street names: " << content.names.size() << '\n' << column("index", 6) << "name\n";
  for (std::size_t i = 0; i < content.names.size(); ++i) {
    // Passing c_str() ends the name at its first zero byte, so anything stored behind the
    // terminator is not listed.
    out << column(std::to_string(i), 6) << common::quoted_text(content.names[i].c_str()) << '\n';
  }
}

}  // namespace stinfo::report
