#pragma once

// The one end of a conversion for every unrecoverable file error.
//
// Prints "\n*** <code> Read/Write Error on file: <name> ***", deletes the
// staging file and ends the process with status 1. Files already written
// stay as they are. The code tells where the error arose:
//
//   1-7    reading the old street file (name shown: the input file name)
//   8-10   the segment file, .st1 (the output base name)
//   11-13  the address file, .st2
//   14-16  the street-name file, .st3 (16 for its header, 15 for its records)

#include <cstdint>

namespace v2to3::run {

enum FatalCode : std::int16_t {
  kOpenInput = 1,
  kReadHeaderBlock = 2,
  kReadSegments = 3,
  kReadNames = 4,
  kReadTitleBlock = 5,
  kReadParameterBlock = 6,
  kScanParameters = 7,
  kCreateSegmentFile = 8,
  kWriteSegmentHeader = 9,
  kWriteSegmentRecord = 10,
  kCreateAddressFile = 11,
  kWriteAddressHeader = 12,
  kWriteAddressRecord = 13,
  kCreateNameFile = 14,
  kWriteNameRecord = 15,
  kWriteNameHeader = 16,
};

[[noreturn]] void fatal_io_error(const char* name, std::int16_t code);

}  // namespace v2to3::run
