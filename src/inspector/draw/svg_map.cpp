/*
 * Writes a street map as one SVG document, front to back. write_svg_map first works out two things
 * the later steps share: a Frame, which turns map coordinates into pixels, and the count of
 * segments by kind. The counts decide which groups of lines are drawn, the rows of the legend and
 * the least height of the picture, while the Frame places the lines and sizes the scale bar. Both
 * must come from the same content, and before the opening svg tag, because that tag already states
 * the full width and height.
 */
#include "inspector/draw/svg_map.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>

#include "inspector/common/display_text.h"
#include "inspector/common/output_buffer.h"
#include "inspector/draw/map_kinds.h"

namespace stinfo::draw {

namespace {

constexpr double kMapSide = 800;   // pixels along the longer side of the extent
constexpr double kMargin = 24;     // around the map area
constexpr double kTitleBand = 48;  // above it, for the title
constexpr double kScaleBand = 48;  // below it, for the scale bar
constexpr double kLegendWidth = 280;
constexpr double kStrokeWidth = 3;

// Pixel coordinates are written to a tenth (Tenths, with integer
// arithmetic): the largest map has some twenty thousand of them, and a
// printf of each would cost more than the whole conversion of that file.
common::Tenths num(double value) {
  return common::Tenths{value};
}

// A text of the file as XML character data: plain printable ASCII, the
// common case, as it is, anything else through xml_text.
struct XmlText {
  // Only a view: the text it points to must outlive the output expression that uses it.
  std::string_view bytes;
};

common::OutputBuffer& operator<<(common::OutputBuffer& out, XmlText text) {
  // An empty text counts as plain, since all_of is true of an empty range.
  const bool plain = std::all_of(text.bytes.begin(), text.bytes.end(), [](char c) {
    // Bytes 128-255 fail this test whether char is signed (negative, so below 0x20) or unsigned
    // (above 0x7F), so they always go through xml_text.
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"';
  });
  return plain ? out << text.bytes : out << common::xml_text(text.bytes);
}

// The mapping from map units to pixels, with one scale for both axes so that shapes keep their
// proportions. The defaults stand for content without an extent: an empty square map area of full
// size.
struct Frame {
  v2to3::format::SegmentBounds extent{0, 0, 0, 0};
  double scale = 1;  // pixels per map unit
  double map_width = kMapSide;
  double map_height = kMapSide;

  double x(std::int16_t value) const { return kMargin + (value - extent.min_x) * scale; }
  double y(std::int16_t value) const {
    // Subtracted from max_y because SVG's y grows downwards: the northmost point lands at 72, the
    // top of the map area, and smaller y values below it.
    return kTitleBand + kMargin + (extent.max_y - value) * scale;
  }
};

Frame frame_for(const common::StreetContent& content) {
  Frame f;
  const std::optional<v2to3::format::SegmentBounds> span = spanned_bounds(content);
  if (!span) {
    return f;
  }
  f.extent = *span;
  const double dx = f.extent.max_x - f.extent.min_x;
  const double dy = f.extent.max_y - f.extent.min_y;
  // The 1.0 keeps the division defined when all points coincide. An extent of 1000 by 500 gives
  // 800 / 1000 = 0.8 pixels per unit and a map area of 800 by 400.
  f.scale = kMapSide / std::max({dx, dy, 1.0});
  f.map_width = std::max(dx * f.scale, 1.0);
  f.map_height = std::max(dy * f.scale, 1.0);
  return f;
}

// The segment's index, end points, kind and address ranges, as XML text,
// and its name when the options name segments (none for a carried word
// outside the names table). The kind is the version 3.0 one the map
// draws, with an old file's own.
void put_tooltip(common::OutputBuffer& out, const common::StreetContent& content,
                 const DrawOptions& options, std::size_t i) {
  const v2to3::format::SegmentEnds e = segment_ends(content, i);
  out << "segment " << i << ": (" << e.x1 << ", " << e.y1 << ") to (" << e.x2 << ", " << e.y2
      << "), kind " << map_kind_of_segment(content, i);
  if (content.format == common::StreetFormat::kOldFile) {
    out << " (old " << segment_kind(content, i) << ")";
  }
  out << ", subkind " << segment_subkind(content, i);
  // The address tables are looked up by segment index, the old one first; a segment beyond the end
  // of both gets no address part.
  if (i < content.old_addresses.size()) {
    const v2to3::format::AddressRecordV2& a = content.old_addresses[i];
    out << "; addresses " << a.first_address << " to " << a.second_address << ' ' << XmlText{a.tag1}
        << ' ' << XmlText{a.tag3};
  } else if (i < content.new_addresses.size()) {
    const v2to3::format::AddressRecordV3& a = content.new_addresses[i];
    out << "; left " << a.left_from << " to " << a.left_to << ' ' << XmlText{a.left_tag1} << ' '
        << XmlText{a.left_tag3} << ", right " << a.right_from << " to " << a.right_to << ' '
        << XmlText{a.right_tag1} << ' ' << XmlText{a.right_tag3};
  }
  const std::string* name =
      options.names_from_carried_word ? name_by_carried_word(content, i) : nullptr;
  if (name != nullptr) {
    out << "; name " << XmlText{*name};
  }
}

// A round length (1, 2 or 5 times a power of ten) of about a quarter of
// the extent's width, at least 1 unit.
double scale_bar_units(const Frame& f) {
  // For an extent 1000 wide, wanted is 250 and power 100: 5 * 100 is too long, 2 * 100 fits, so
  // the bar stands for 200 units. The floor of 1 also keeps log10 away from zero.
  const double wanted = std::max((f.extent.max_x - f.extent.min_x) / 4.0, 1.0);
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  // Largest first, since find_if stops at the first step that fits.
  const double steps[] = {5.0, 2.0, 1.0};
  const double* step = std::find_if(std::begin(steps), std::end(steps),
                                    [&](double s) { return s * power <= wanted; });
  return step == std::end(steps) ? power : *step * power;
}

void write_segments(const common::StreetContent& content, const DrawOptions& options,
                    const Frame& f, common::OutputBuffer& out,
                    const std::map<std::uint16_t, std::size_t>& kinds) {
  // One pass over the segments for each kind, so that a group can carry the colour and stroke its
  // lines inherit. A segment whose kind is not a key of kinds would not be drawn. Kinds go in
  // ascending order, so where lines cross the higher kind lies on top.
  for (const auto& entry : kinds) {
    const std::uint16_t kind = entry.first;
    out << "<g id=\"kind-" << kind << "\" stroke=\"" << kind_colour(kind) << "\" stroke-width=\""
        << num(kStrokeWidth) << "\" stroke-linecap=\"round\">\n";
    for (std::size_t i = 0; i < segment_total(content); ++i) {
      if (map_kind_of_segment(content, i) != kind) {
        continue;
      }
      const v2to3::format::SegmentEnds e = segment_ends(content, i);
      out << "<line x1=\"" << num(f.x(e.x1)) << "\" y1=\"" << num(f.y(e.y1)) << "\" x2=\""
          << num(f.x(e.x2)) << "\" y2=\"" << num(f.y(e.y2)) << "\"><title>";
      put_tooltip(out, content, options, i);
      out << "</title></line>\n";
    }
    out << "</g>\n";
  }
}

void write_legend(const std::map<std::uint16_t, std::size_t>& kinds, double left,
                  common::OutputBuffer& out) {
  // The heading stands level with the top of the map area, and each kind takes a row 24 pixels
  // further down; write_svg_map relies on that step for the height.
  double top = kTitleBand + kMargin;
  out << "<g id=\"legend\" font-family=\"sans-serif\" font-size=\"14\" fill=\"#000000\">\n"
      << "<text x=\"" << num(left) << "\" y=\"" << num(top + 14) << "\" font-weight=\"bold\">"
      << "Kinds</text>\n";
  for (const auto& [kind, count] : kinds) {
    top += 24;
    // The label goes out unescaped: kind_label builds it from digits, fixed words and an en dash,
    // none of them markup.
    out << "<rect x=\"" << num(left) << "\" y=\"" << num(top) << "\" width=\"28\" height=\"6\""
        << " fill=\"" << kind_colour(kind) << "\"/>\n<text x=\"" << num(left + 36) << "\" y=\""
        << num(top + 8) << "\">" << kind_label(kind) << ": " << count << " segment"
        << (count == 1 ? "" : "s") << "</text>\n";
  }
  out << "</g>\n";
}

void write_scale_bar(const Frame& f, double top, common::OutputBuffer& out) {
  const double units = scale_bar_units(f);
  const double length = units * f.scale;
  // The bar's base line, 20 pixels below top; the path starts 6 pixels above it, runs down, across
  // and up again, so both ends have a tick.
  const double y = top + 20;
  out << "<g id=\"scale-bar\" font-family=\"sans-serif\" font-size=\"13\">\n<path d=\"M "
      << num(kMargin) << " " << num(y - 6) << " V " << num(y) << " H " << num(kMargin + length)
      << " V " << num(y - 6) << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"2\"/>\n"
      << "<text x=\"" << num(kMargin + length + 8) << "\" y=\"" << num(y + 4)
      << "\" fill=\"#000000\">" << common::real_text(units) << " map units</text>\n</g>\n";
}

}  // namespace

void write_svg_map(const common::StreetContent& content, const DrawOptions& options,
                   std::ostream& stream) {
  common::OutputBuffer out(stream);
  const Frame f = frame_for(content);
  const std::map<std::uint16_t, std::size_t> kinds = map_kind_counts(content);
  const double legend_left = kMargin * 2 + f.map_width;
  const double width = legend_left + kLegendWidth;
  const double map_bottom = kTitleBand + kMargin * 2 + f.map_height;
  // The taller of the map with its scale bar and the legend. A flat map one pixel high needs 97 +
  // 48 = 145, but three kinds need 108 + 72 = 180, so the legend decides.
  const double height =
      std::max(map_bottom + kScaleBand, kTitleBand + 60 + 24.0 * static_cast<double>(kinds.size()));
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << num(width)
      << "\" height=\"" << num(height) << "\" viewBox=\"0 0 " << num(width) << " " << num(height)
      << "\">\n<title>" << common::xml_text(content.title) << "</title>\n"
      << "<rect id=\"background\" x=\"0\" y=\"0\" width=\"" << num(width) << "\" height=\""
      << num(height) << "\" fill=\"#ffffff\"/>\n"
      << "<text x=\"" << num(kMargin) << "\" y=\"32\" font-family=\"sans-serif\" "
      << "font-size=\"20\" fill=\"#000000\">" << common::xml_text(content.title) << "</text>\n"
      << "<rect id=\"map-frame\" x=\"" << num(kMargin / 2) << "\" y=\""
      << num(kTitleBand + kMargin / 2) << "\" width=\"" << num(f.map_width + kMargin)
      << "\" height=\"" << num(f.map_height + kMargin)
      << "\" fill=\"none\" stroke=\"#cccccc\" stroke-width=\"1\"/>\n";
  // Empty only when the content has no segments; the scale bar is then left out too, and the
  // legend shows just its heading.
  if (kinds.empty()) {
    out << "<text x=\"" << num(kMargin * 2) << "\" y=\"" << num(kTitleBand + kMargin * 3)
        << "\" font-family=\"sans-serif\" font-size=\"14\">no segments</text>\n";
  } else {
    write_segments(content, options, f, out, kinds);
    write_scale_bar(f, map_bottom, out);
  }
  write_legend(kinds, legend_left, out);
  out << "</svg>\n";
}

}  // namespace stinfo::draw
