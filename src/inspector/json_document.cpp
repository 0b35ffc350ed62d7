/*
 * Appends the whole content as JSON text to one string and hands it to the stream in a single
 * write. write_json sets the outer braces, head adds the single-valued fields, and list frames
 * each array, calling back for its items. Segments and addresses go through a JsonWriter that
 * refers to the same string, so the pieces land in the order of the calls. Each part but the last
 * list ends in a comma, which ties the parts to their order. The JSON library handles file names,
 * findings, P1 and texts that need escaping.
 */
#include "inspector/json_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "inspector/display_text.h"

namespace {

// A JSON string of the bytes as Latin-1; file names, which come from the
// system, are passed as they are, any byte that is not UTF-8 becoming
// U+FFFD.
// Plain printable ASCII, the common case, needs no escaping and is quoted
// here directly.
bool is_plain(std::string_view bytes) {
  // A byte from 128 up fails whether char is signed (it is negative, below 0x20) or unsigned (it
  // is above 0x7F). An empty text passes and is quoted as "".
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
  // Converted first, because dump() with its default error handler throws on a string that is not
  // valid UTF-8.
  return nlohmann::json(latin1_to_utf8(bytes)).dump();
}

std::string quoted_name(const std::string& name) {
  return nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Writes flat objects only: one first_ flag serves the object now open, so an object begun inside
// another would lose the outer one's comma state. Each key() must be followed by exactly one
// value; nothing checks this.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  // "key": and a value, after a comma when not the first of its object.
  // The names are the fixed keys of this document, none needing escapes.
  JsonWriter& key(std::string_view name) {
    if (!first_) {
      out_ += ", ";
    }
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    return *this;
  }
  JsonWriter& number(std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out_.append(digits, end);
    return *this;
  }
  JsonWriter& raw(const std::string& json) {
    out_ += json;
    return *this;
  }
  // bytes must be zero-terminated, since the view's length is found by scanning for the
  // terminator. Plain text goes straight into the output without a temporary string.
  JsonWriter& text(const char* bytes) {
    const std::string_view view(bytes);
    if (is_plain(view)) {
      out_ += '"';
      out_ += view;
      out_ += '"';
      return *this;
    }
    return raw(quoted_latin1(view));
  }
  void begin_object() {
    out_ += '{';
    // Without this reset the second record written through the same writer would open with a
    // comma.
    first_ = true;
  }
  void end_object() { out_ += '}'; }

 private:
  std::string& out_;
  bool first_ = true;
};

// "  "key": [" then each item on its own line, then "]".
template <typename Write>
void list(std::string& out, const char* name, std::size_t count, Write write_item, bool last) {
  // write_item(i) must append exactly one value to the same out. With no items the brackets close
  // on the same line, as "[]".
  out += "  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < count; ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    write_item(i);
  }
  out += count == 0 ? "]" : "\n  ]";
  // JSON allows no comma after the last member, so only the final list of the document passes last
  // as true.
  out += last ? "\n" : ",\n";
}

std::string bounds_json(const SegmentBounds& b) {
  return "{\"min_x\": " + std::to_string(b.min_x) + ", \"min_y\": " + std::to_string(b.min_y) +
         ", \"max_x\": " + std::to_string(b.max_x) + ", \"max_y\": " + std::to_string(b.max_y) +
         "}";
}

// Every field ends in a comma, so at least one more member must follow what this writes.
void head(const StreetContent& content, std::string& out) {
  const auto field = [&out](const char* name, const std::string& json) {
    out += "  \"";
    out += name;
    out += "\": " + json + ",\n";
  };
  field("format", std::string("\"") + format_key(content) + "\"");
  if (content.format == StreetFormat::kOldFile) {
    field("file", quoted_name(content.name));
    field("header", quoted_latin1(content.header));
    field("version", quoted_latin1(content.version));
  } else {
    field("base", quoted_name(content.name));
    std::string files = "[";
    for (std::size_t m = 0; m < 3; ++m) {
      files += (m == 0 ? "" : ", ") + std::string("{\"file\": ") +
               quoted_name(content.set_files[m]) +
               ", \"identity\": " + quoted_latin1(content.identities[m]) +
               ", \"version\": " + quoted_latin1(content.versions[m]) + "}";
    }
    field("files", files + "]");
  }
  field("title", quoted_latin1(content.title));
  // An absent P1 is also written as null; the test for it comes first, so an empty optional is
  // never dereferenced.
  field("p1",
        content.P1 && std::isfinite(*content.P1) ? nlohmann::json(*content.P1).dump() : "null");
  // These are the counts taken from the file, which can exceed the length of the lists below when
  // the file is cut short.
  field("segment_count", std::to_string(content.segment_count));
  field("name_count", std::to_string(content.name_count));
  // The "bounds" key is left out when there are no stored bounds, while "spanned_bounds" is always
  // there, as null when nothing is spanned.
  if (content.stored_bounds) {
    field("bounds", bounds_json(*content.stored_bounds));
  }
  const std::optional<SegmentBounds> span = spanned_bounds(content);
  field("spanned_bounds", span ? bounds_json(*span) : "null");
}

void segment(const StreetContent& content, std::size_t i, JsonWriter& w) {
  const SegmentEnds e = segment_ends(content, i);
  w.begin_object();
  w.key("x1").number(e.x1).key("y1").number(e.y1).key("x2").number(e.x2).key("y2").number(e.y2);
  w.key("carried_word").number(segment_carried_word(content, i));
  w.key("kind").number(segment_kind(content, i)).key("subkind").number(segment_subkind(content, i));
  // The raw word comes from the record type of the loaded format, and its key differs too, so a
  // script can tell which one it has.
  if (content.format == StreetFormat::kOldFile) {
    w.key("attributes").number(content.old_segments[i].attributes);
  } else {
    w.key("flags").number(content.new_segments[i].flags);
  }
  w.end_object();
}

void address(const StreetContent& content, std::size_t i, JsonWriter& w) {
  w.begin_object();
  if (content.format == StreetFormat::kOldFile) {
    const AddressRecordV2& a = content.old_addresses[i];
    w.key("first").number(a.first_address).key("second").number(a.second_address);
    w.key("tag1").text(a.tag1).key("tag2").text(a.tag2).key("tag3").text(a.tag3);
  } else {
    const AddressRecordV3& a = content.new_addresses[i];
    w.key("left_from").number(a.left_from).key("left_to").number(a.left_to);
    w.key("right_from").number(a.right_from).key("right_to").number(a.right_to);
    w.key("left_tag1").text(a.left_tag1).key("right_tag1").text(a.right_tag1);
    w.key("left_tag3").text(a.left_tag3).key("right_tag3").text(a.right_tag3);
  }
  w.end_object();
}

std::string finding(const Finding& f) {
  // The file name is joined as it is and only the text is converted, so the replace handler is
  // needed for names that are not UTF-8.
  return nlohmann::json(f.file + ": " + latin1_to_utf8(f.text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void write_json(const StreetContent& content, std::ostream& out) {
  // Some 120 bytes a record; one allocation, one write.
  std::string doc;
  // Only an estimate: problems and notes are not counted, and the string grows if the text runs
  // longer.
  doc.reserve(4096 +
              128 * (segment_total(content) + address_total(content) + content.names.size()));
  doc += "{\n";
  head(content, doc);
  JsonWriter w(doc);
  list(
      doc, "segments", segment_total(content), [&](std::size_t i) { segment(content, i, w); },
      false);
  list(
      doc, "names", content.names.size(),
      [&](std::size_t i) { doc += quoted_latin1(content.names[i]); }, false);
  list(
      doc, "addresses", address_total(content), [&](std::size_t i) { address(content, i, w); },
      false);
  list(
      doc, "problems", content.problems.size(),
      [&](std::size_t i) { doc += finding(content.problems[i]); }, false);
  list(
      doc, "notes", content.notes.size(), [&](std::size_t i) { doc += finding(content.notes[i]); },
      true);
  doc += "}\n";
  out << doc;
}
