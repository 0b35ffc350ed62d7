#pragma once

// The map viewer: one self-contained HTML page of either version. Its
// markup, style and script are built into stinfo; the street data goes
// into the page as one JSON document in a <script type="application/json">
// element, with every '<', '>' and '&' escaped so that no text of the file
// can end that element or be read as markup. The page's script draws the
// map from it, and searches, selects and zooms.
//
// The data: format, file, source (the header, or the set's identity and
// version), title, bounds (the segments' extent, [min_x, min_y, max_x,
// max_y], or null), kinds (kind, colour, label and count of each map
// kind: the version 3.0 kinds), segments ([x1, y1, x2, y2, carried word,
// attributes or flags, kind, subkind, map kind], and with names from
// carried words a tenth item: the index of the segment's name in names, or
// null when its carried word is outside the table), addresses (old: [first,
// second, tag1, tag2, tag3]; set: [left_from, left_to, right_from, right_to,
// left_tag1, right_tag1, left_tag3, right_tag3]) and names. Texts are the file's
// bytes as Latin-1.

#include <ostream>

#include "inspector/common/street_content.h"
#include "inspector/draw/draw_options.h"

namespace stinfo::draw {

void write_html_page(const common::StreetContent& content, const DrawOptions& options,
                     std::ostream& stream);

// The page of the file as it is.
inline void write_html_page(const common::StreetContent& content, std::ostream& stream) {
  write_html_page(content, DrawOptions{}, stream);
}

}  // namespace stinfo::draw
