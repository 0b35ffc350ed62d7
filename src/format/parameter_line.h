#pragma once

// The parameter block of the old street file: a text of eight numbers
// separated by whitespace, read as a real, two short integers and five
// reals. Only the first, P1, travels into the new segment file, but a block
// that does not hold all eight is not a valid street file.

#include "format/street_file_v2.h"

namespace v2to3::format {

constexpr int kParameterLineValues = 8;

struct ParameterLine {
  int converted;                // how many of the eight values were read, 0 to 8
  double P1;                    // the first value, 0 when it was not read
  bool later_not_zero = false;  // one of the seven after P1 was read and is not zero
};

// Scans the text of a parameter block (decode_text_block) as the translator
// reads it.
ParameterLine scan_parameter_line(const char* text);

}  // namespace v2to3::format
