#pragma once

// A map preview of either version as SVG: every segment a line, the y
// axis pointing up, fitted to the segments' extent with a margin, one
// colour per version 3.0 kind (map_kinds.h) and a legend naming the kinds
// present with their counts, the map title, and a scale bar in map units. Each segment's <title>
// (its index, end points, kind and address ranges) is the tooltip a
// browser shows on hovering.
//
// The picture is drawn in pixel coordinates computed here, with plain
// attributes and no CSS, so every renderer draws it alike. The segments
// are the only <line> elements: the legend uses rectangles and the scale
// bar a path.

#include <ostream>
#include <string>

#include "inspector/common/street_content.h"
#include "inspector/draw/draw_options.h"

namespace stinfo::draw {

void write_svg_map(const common::StreetContent& content, const DrawOptions& options,
                   std::ostream& stream);

// The map of the file as it is.
inline void write_svg_map(const common::StreetContent& content, std::ostream& stream) {
  write_svg_map(content, DrawOptions{}, stream);
}

}  // namespace stinfo::draw
