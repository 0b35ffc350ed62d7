#pragma once

// Reader of the old single-file street database (version 2.0, or 1.0, which
// is read the same way).
//
// The layout of the file is in format/street_file_v2.h.

#include <cstdint>

namespace v2to3::reader {

// Reads the file named by the input file name into the street tables, prints
// what it finds and stages the address area. Answers 1 when the staging file
// was written, 0 when it was not (after saying so). A file of another kind
// ends the run here with status 1, and every file error through the fatal
// report.
std::int16_t read_v2_street_file();

}  // namespace v2to3::reader
