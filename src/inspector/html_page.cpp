/*
 * Writes a street file as one HTML page: fixed bytes, the content as a JSON document, then more
 * fixed bytes. page_data gathers the document from the helpers above it, which give segments and
 * addresses as bare arrays whose meaning lies in the position of each value. The page's reader
 * relies on that order, so a changed row needs a matching change there. The finished text is
 * escaped as a whole just before it is written.
 */
#include "inspector/html_page.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "inspector/display_text.h"
#include "inspector/map_kinds.h"
#include "inspector/viewer_page_data.h"

namespace {

using nlohmann::json;

// JSON strings must be UTF-8, so Latin-1 texts of the street file pass through here before they
// enter the document.
json text(std::string_view bytes) {
  return latin1_to_utf8(bytes);
}

json segments(const StreetContent& content) {
  json list = json::array();
  const bool old = content.format == StreetFormat::kOldFile;
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    const SegmentEnds e = segment_ends(content, i);
    // The fifth value after the ends and the carried word has two sources: attributes in an old
    // file, flags in a set.
    const std::uint16_t word =
        old ? content.old_segments[i].attributes : content.new_segments[i].flags;
    list.push_back({e.x1, e.y1, e.x2, e.y2, segment_carried_word(content, i), word,
                    segment_kind(content, i), segment_subkind(content, i),
                    map_kind_of_segment(content, i)});
  }
  return list;
}

// Rows have five values from old records and eight from new ones; both lists are walked without
// asking the format.
json addresses(const StreetContent& content) {
  json list = json::array();
  for (const AddressRecordV2& a : content.old_addresses) {
    list.push_back({a.first_address, a.second_address, text(a.tag1), text(a.tag2), text(a.tag3)});
  }
  for (const AddressRecordV3& a : content.new_addresses) {
    list.push_back({a.left_from, a.left_to, a.right_from, a.right_to, text(a.left_tag1),
                    text(a.right_tag1), text(a.left_tag3), text(a.right_tag3)});
  }
  return list;
}

json kinds(const StreetContent& content) {
  // The map sorts by kind and holds only kinds that occur: segments of kinds 5, 2, 5 give 2 with
  // count 1, then 5 with count 2.
  std::map<std::uint16_t, std::size_t> counts;
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    ++counts[map_kind_of_segment(content, i)];
  }
  json list = json::array();
  for (const auto& [kind, count] : counts) {
    // Pairs that each begin with a string become a JSON object, unlike the positional rows above.
    list.push_back({{"kind", kind},
                    {"colour", kind_colour(kind)},
                    {"label", kind_label(kind)},
                    {"count", count}});
  }
  return list;
}

json page_data(const StreetContent& content) {
  const bool old = content.format == StreetFormat::kOldFile;
  json names = json::array();
  for (const std::string& name : content.names) {
    names.push_back(text(name));
  }
  const std::optional<SegmentBounds> span = spanned_bounds(content);
  // Without bounds the entry is null, not an array of four numbers.
  return {{"format", format_key(content)},
          // A file name comes from the system: its bytes that are not
          // UTF-8 are replaced when it is written out.
          {"file", content.name},
          {"source",
           old ? text(content.header) : text(content.identities[0] + " " + content.versions[0])},
          {"title", text(content.title)},
          {"bounds", span ? json{span->min_x, span->min_y, span->max_x, span->max_y} : json()},
          {"kinds", kinds(content)},
          {"segments", segments(content)},
          {"addresses", addresses(content)},
          {"names", names}};
}

// The JSON document with '<', '>' and '&' as \u escapes: they only occur
// inside its strings, where the escape means the same character.
std::string escaped_for_script(const std::string& document) {
  std::string out;
  // A lower bound only: each escape adds five characters.
  out.reserve(document.size());
  for (const char c : document) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The size comes from the array type, so every element is written, zero bytes included; the array
// must hold the page's bytes and no terminator.
template <std::size_t kSize>
void put(std::ostream& stream, const unsigned char (&bytes)[kSize]) {
  // The page's bytes are text; the stream takes them as char.
  stream.write(
      reinterpret_cast<const char*>(bytes),  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      static_cast<std::streamsize>(kSize));
}

}  // namespace

void write_html_page(const StreetContent& content, std::ostream& stream) {
  // Compact output with UTF-8 left as it is; the replace handler puts U+FFFD for invalid bytes
  // where the default would throw.
  const std::string document =
      page_data(content).dump(-1, ' ', false, json::error_handler_t::replace);
  put(stream, kViewerPageBefore);
  stream << escaped_for_script(document);
  put(stream, kViewerPageAfter);
}
