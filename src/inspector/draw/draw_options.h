#pragma once

namespace stinfo::draw {

// What the user asks of a drawing (the SVG map and the viewer page) beyond
// the file itself. The default draws the file as it is.

struct DrawOptions {
  // Each segment shown with the street name its carried word indexes in
  // the names table, on the user's word that the file uses the word so
  // (nothing in a file says it does). A word outside the table shows no
  // name.
  bool names_from_carried_word = false;
};

}  // namespace stinfo::draw
