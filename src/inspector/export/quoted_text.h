#pragma once

// A text of the user's or of GDAL's in the export's messages: in double
// quotes, made safe for the terminal.

#include <string>

#include "inspector/common/display_text.h"

namespace stinfo::exports {

inline std::string quoted(const std::string& text) {
  std::string q(1, '"');
  q += common::display_name(text);
  q += '"';
  return q;
}

}  // namespace stinfo::exports
