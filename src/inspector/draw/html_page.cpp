#include "inspector/draw/html_page.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "inspector/common/display_text.h"
#include "inspector/common/output_buffer.h"
#include "inspector/draw/map_kinds.h"
#include "inspector/draw/viewer_page_data.h"

namespace stinfo::draw {

namespace {

// A text of the file as a JSON string for the page's data element: each
// byte as its Latin-1 character, with '<', '>' and '&' (and the control
// characters) as \u escapes, so that nothing in it can end the element or
// be read as markup. A text of stinfo's own (a legend label) is UTF-8
// already and keeps its bytes 128-255.
struct PageText {
  std::string_view bytes;
  bool utf8 = false;
};

common::OutputBuffer& operator<<(common::OutputBuffer& out, PageText text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out << '"';
  for (const char c : text.bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '"' || byte == '\\') {
      out << '\\' << c;
    } else if (byte < 0x20 || byte == '<' || byte == '>' || byte == '&') {
      out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0x0F];
    } else if (byte < 0x80 || text.utf8) {
      out << c;
    } else {
      out << common::latin1_char_to_utf8(byte).view();
    }
  }
  return out << '"';
}

// A file name comes from the system: JSON of its UTF-8, any byte that is
// not UTF-8 becoming U+FFFD, with the same three characters escaped.
void put_file_name(common::OutputBuffer& out, const std::string& name) {
  const std::string quoted =
      nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  for (const char c : quoted) {
    switch (c) {
      case '<':
        out << "\\u003c";
        break;
      case '>':
        out << "\\u003e";
        break;
      case '&':
        out << "\\u0026";
        break;
      default:
        out << c;
    }
  }
}

// "[a, b, ...]" of the items, each written by put(i).
template <typename Put>
void put_list(common::OutputBuffer& out, std::size_t count, Put put) {
  out << '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      out << ',';
    }
    put(i);
  }
  out << ']';
}

// A segment's fields, and with names from carried words the index of its
// name in the names table (null for a word outside it).
void put_segment(common::OutputBuffer& out, const common::StreetContent& content,
                 const DrawOptions& options, std::size_t i) {
  const v2to3::format::SegmentEnds e = segment_ends(content, i);
  const std::uint16_t word = content.format == common::StreetFormat::kOldFile
                                 ? content.old_segments[i].attributes
                                 : content.new_segments[i].flags;
  out << '[' << e.x1 << ',' << e.y1 << ',' << e.x2 << ',' << e.y2 << ','
      << segment_carried_word(content, i) << ',' << word << ',' << segment_kind(content, i) << ','
      << segment_subkind(content, i) << ',' << map_kind_of_segment(content, i);
  if (options.names_from_carried_word) {
    const std::string* name = name_by_carried_word(content, i);
    if (name != nullptr) {
      out << ',' << static_cast<std::size_t>(name - content.names.data());
    } else {
      out << ",null";
    }
  }
  out << ']';
}

void put_address(common::OutputBuffer& out, const common::StreetContent& content, std::size_t i) {
  if (content.format == common::StreetFormat::kOldFile) {
    const v2to3::format::AddressRecordV2& a = content.old_addresses[i];
    out << '[' << a.first_address << ',' << a.second_address << ',' << PageText{a.tag1} << ','
        << PageText{a.tag2} << ',' << PageText{a.tag3} << ']';
    return;
  }
  const v2to3::format::AddressRecordV3& a = content.new_addresses[i];
  out << '[' << a.left_from << ',' << a.left_to << ',' << a.right_from << ',' << a.right_to << ','
      << PageText{a.left_tag1} << ',' << PageText{a.right_tag1} << ',' << PageText{a.left_tag3}
      << ',' << PageText{a.right_tag3} << ']';
}

void put_kinds(common::OutputBuffer& out, const common::StreetContent& content) {
  out << '[';
  bool first = true;
  for (const auto& [kind, count] : map_kind_counts(content)) {
    out << (first ? "" : ",") << "{\"kind\":" << kind << ",\"colour\":\"" << kind_colour(kind)
        << "\",\"label\":" << PageText{kind_label(kind), true} << ",\"count\":" << count << '}';
    first = false;
  }
  out << ']';
}

void put_data(common::OutputBuffer& out, const common::StreetContent& content,
              const DrawOptions& options) {
  const bool old = content.format == common::StreetFormat::kOldFile;
  out << "{\"format\":\"" << format_key(content) << "\",\"file\":";
  put_file_name(out, content.name);
  out << ",\"source\":"
      << PageText{old ? content.header : content.identities[0] + " " + content.versions[0]}
      << ",\"title\":" << PageText{content.title} << ",\"bounds\":";
  const std::optional<v2to3::format::SegmentBounds> span = spanned_bounds(content);
  if (span) {
    out << '[' << span->min_x << ',' << span->min_y << ',' << span->max_x << ',' << span->max_y
        << ']';
  } else {
    out << "null";
  }
  out << ",\"kinds\":";
  put_kinds(out, content);
  out << ",\"segments\":";
  put_list(out, segment_total(content),
           [&](std::size_t i) { put_segment(out, content, options, i); });
  out << ",\"addresses\":";
  put_list(out, address_total(content), [&](std::size_t i) { put_address(out, content, i); });
  out << ",\"names\":";
  put_list(out, content.names.size(), [&](std::size_t i) { out << PageText{content.names[i]}; });
  out << "}";
}

template <std::size_t kSize>
std::string_view page_part(const unsigned char (&bytes)[kSize]) {
  // The page's bytes are text, taken here as char.
  return {
      reinterpret_cast<const char*>(bytes),  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      kSize};
}

}  // namespace

void write_html_page(const common::StreetContent& content, const DrawOptions& options,
                     std::ostream& stream) {
  common::OutputBuffer out(stream);
  out << page_part(kViewerPageBefore);
  put_data(out, content, options);
  out << page_part(kViewerPageAfter);
}

}  // namespace stinfo::draw
