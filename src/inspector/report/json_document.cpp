/*
 * Writes decoded street content, old file or new set, as one JSON document. The punctuation is
 * written by hand straight into the output buffer, and nlohmann-json is used where a value needs
 * escaping or number formatting and for the list of conversion changes. write_json fixes the
 * order: the head fields, then five arrays through list, then the conversion changes of an old
 * file. Since no tree checks the result, each helper has to leave exactly the comma and line end
 * that the next one expects.
 */
#include "inspector/report/json_document.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "inspector/common/display_text.h"
#include "inspector/common/output_buffer.h"
#include "inspector/report/conversion_changes.h"

namespace stinfo::report {

namespace {

// A JSON string of the bytes as Latin-1; file names, which come from the
// system, are passed as they are, any byte that is not UTF-8 becoming
// U+FFFD.
// Plain printable ASCII, the common case, needs no escaping and is quoted
// here directly.
bool is_plain(std::string_view bytes) {
  // Bytes from 128 up fail on either kind of char: as signed they are negative and below 0x20, as
  // unsigned they are not below 0x7F. An empty text passes and is written as "".
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
}

std::string quoted_latin1(std::string_view bytes) {
  if (is_plain(bytes)) {
    std::string quoted;
    quoted.reserve(bytes.size() + 2);
    quoted += '"';
    quoted += bytes;
    quoted += '"';
    return quoted;
  }
  // The bytes become UTF-8 first, because dump throws on a string that is not valid UTF-8.
  return nlohmann::json(common::latin1_to_utf8(bytes)).dump();
}

std::string quoted_name(const std::string& name) {
  // The arguments mean no line breaks or indentation, characters beyond ASCII left as UTF-8, and
  // invalid bytes replaced where the default would throw.
  return nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A text of the file as a JSON string: plain printable ASCII, the common
// case, quoted here directly, anything else escaped by nlohmann-json.
struct Latin1 {
  std::string_view bytes;
};

common::OutputBuffer& operator<<(common::OutputBuffer& out, Latin1 text) {
  if (is_plain(text.bytes)) {
    // Goes to the buffer without building a string in between, which matters for texts repeated in
    // each record.
    return out << '"' << text.bytes << '"';
  }
  return out << quoted_latin1(text.bytes);
}

// "  "key": [" then each item on its own line, then "]".
template <typename Write>
void list(common::OutputBuffer& out, const char* name, std::size_t count, Write write_item,
          bool last) {
  // The name is written unescaped, so it must be plain text such as the literals write_json
  // passes.
  out << "  \"" << name << "\": [";
  for (std::size_t i = 0; i < count; ++i) {
    // The separator comes before each item, so none is left after the last one. With no items the
    // bracket closes on the same line.
    out << (i == 0 ? "\n    " : ",\n    ");
    write_item(i);
  }
  out << (count == 0 ? "]" : "\n  ]") << (last ? "\n" : ",\n");
}

// Writes the object alone; the caller adds the comma and the line end.
void put_bounds(common::OutputBuffer& out, const v2to3::format::SegmentBounds& b) {
  out << "{\"min_x\": " << b.min_x << ", \"min_y\": " << b.min_y << ", \"max_x\": " << b.max_x
      << ", \"max_y\": " << b.max_y << '}';
}

void head(const common::StreetContent& content, common::OutputBuffer& out) {
  // Writes the key and hands back the buffer, so a value can be streamed after it or, as for the
  // bounds, written by a function that takes the buffer.
  const auto field = [&out](const char* name) -> common::OutputBuffer& {
    return out << "  \"" << name << "\": ";
  };
  field("format") << '"' << format_key(content) << "\",\n";
  if (content.format == common::StreetFormat::kOldFile) {
    field("file") << quoted_name(content.name) << ",\n";
    field("header") << quoted_latin1(content.header) << ",\n";
    field("version") << quoted_latin1(content.version) << ",\n";
  } else {
    field("base") << quoted_name(content.name) << ",\n";
    field("files") << '[';
    for (std::size_t m = 0; m < 3; ++m) {
      out << (m == 0 ? "" : ", ") << "{\"file\": " << quoted_name(content.set_files[m])
          << ", \"identity\": " << quoted_latin1(content.identities[m])
          << ", \"version\": " << quoted_latin1(content.versions[m]) << '}';
    }
    out << "],\n";
  }
  field("title") << quoted_latin1(content.title) << ",\n";
  // Presence is tested before the value is read. dump writes digits that read back as the same
  // double.
  field("p1") << (content.P1 && std::isfinite(*content.P1) ? nlohmann::json(*content.P1).dump()
                                                           : "null")
              << ",\n";
  field("segment_count") << content.segment_count << ",\n";
  field("name_count") << content.name_count << ",\n";
  // Without stored bounds the key is left out altogether, whereas "spanned_bounds" is present in
  // every document and null when there are none. Scripts have to allow for both forms.
  if (content.stored_bounds) {
    put_bounds(field("bounds"), *content.stored_bounds);
    out << ",\n";
  }
  const std::optional<v2to3::format::SegmentBounds> span = spanned_bounds(content);
  if (span) {
    put_bounds(field("spanned_bounds"), *span);
  } else {
    field("spanned_bounds") << "null";
  }
  out << ",\n";
}

void segment(const common::StreetContent& content, std::size_t i, bool names_by_word,
             common::OutputBuffer& out) {
  const v2to3::format::SegmentEnds e = segment_ends(content, i);
  out << "{\"x1\": " << e.x1 << ", \"y1\": " << e.y1 << ", \"x2\": " << e.x2 << ", \"y2\": " << e.y2
      << ", \"carried_word\": " << segment_carried_word(content, i)
      << ", \"kind\": " << segment_kind(content, i)
      << ", \"subkind\": " << segment_subkind(content, i);
  // Without the option there is no "name" key at all; with it, null marks a carried word that
  // indexes no name.
  if (names_by_word) {
    const std::string* name = name_by_carried_word(content, i);
    out << ", \"name\": ";
    if (name == nullptr) {
      out << "null";
    } else {
      out << Latin1{*name};
    }
  }
  // The last key depends on the format: "attributes" is the old record's word, "flags" the new
  // one's.
  if (content.format == common::StreetFormat::kOldFile) {
    out << ", \"attributes\": " << content.old_segments[i].attributes << '}';
  } else {
    out << ", \"flags\": " << content.new_segments[i].flags << '}';
  }
}

void address(const common::StreetContent& content, std::size_t i, common::OutputBuffer& out) {
  if (content.format == common::StreetFormat::kOldFile) {
    const v2to3::format::AddressRecordV2& a = content.old_addresses[i];
    out << "{\"first\": " << a.first_address << ", \"second\": " << a.second_address
        << ", \"tag1\": " << Latin1{a.tag1} << ", \"tag2\": " << Latin1{a.tag2}
        << ", \"tag3\": " << Latin1{a.tag3} << '}';
    return;
  }
  const v2to3::format::AddressRecordV3& a = content.new_addresses[i];
  out << "{\"left_from\": " << a.left_from << ", \"left_to\": " << a.left_to
      << ", \"right_from\": " << a.right_from << ", \"right_to\": " << a.right_to
      << ", \"left_tag1\": " << Latin1{a.left_tag1} << ", \"right_tag1\": " << Latin1{a.right_tag1}
      << ", \"left_tag3\": " << Latin1{a.left_tag3} << ", \"right_tag3\": " << Latin1{a.right_tag3}
      << '}';
}

std::string finding(const common::Finding& f) {
  // File and text are joined into one string. Invalid bytes are replaced here too, so an odd file
  // name cannot make dump throw halfway through the document.
  return nlohmann::json(f.file + ": " + f.text)
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void write_json(const common::StreetContent& content, std::ostream& stream, bool names_by_word) {
  common::OutputBuffer out(stream);
  out << "{\n";
  head(content, out);
  list(
      out, "segments", segment_total(content),
      [&](std::size_t i) { segment(content, i, names_by_word, out); }, false);
  list(
      out, "names", content.names.size(), [&](std::size_t i) { out << Latin1{content.names[i]}; },
      false);
  list(
      out, "addresses", address_total(content), [&](std::size_t i) { address(content, i, out); },
      false);
  list(
      out, "problems", content.problems.size(),
      [&](std::size_t i) { out << finding(content.problems[i]); }, false);
  // Notes end the document of a new set, but in an old file "conversion_changes" follows, so the
  // comma is needed there.
  list(
      out, "notes", content.notes.size(), [&](std::size_t i) { out << finding(content.notes[i]); },
      content.format != common::StreetFormat::kOldFile);
  if (content.format == common::StreetFormat::kOldFile) {
    // A refused old file still gets the key, with an empty array, because its counts are all zero.
    out << "  \"conversion_changes\": "
        << changes_json(conversion_changes(conversion_counts(content))) << "\n";
  }
  out << "}\n";
}

}  // namespace stinfo::report
