#pragma once

// Reader of the old single-file street database (version 2.0, or 1.0, which
// is read the same way).
//
// Layout, S segments and N names, integers little-endian:
//
//   OFFSET                 SIZE    CONTENT
//   0                      100     header block: zero-terminated text whose
//                                  first word is "Street" and whose fourth
//                                  word is "1.0" or "2.0"
//   100                    2       segment last index, signed (S - 1)
//   102                    12 * S  segment table (SegmentRecordV2)
//   102 + 12S              2       name last index, signed (N - 1)
//   104 + 12S              30 * N  street-name table (NameRecord)
//   104 + 12S + 30N        100     title block: the map title; a carriage
//                                  return and what follows it are not part
//                                  of the title
//   204 + 12S + 30N        100     parameter block: eight numbers, of which
//                                  only the first is used
//   304 + 12S + 30N        rest    address area: AddressRecordV2 records,
//                                  record i for segment i
//
// A last index of -1 means an empty table. There is no trailer.

#include <cstdint>

// Reads the file named by the input file name into the street tables, prints
// what it finds and stages the address area. Answers 1 when the staging file
// was written, 0 when it was not (after saying so). A file of another kind
// ends the run here with status 1, and every file error through the fatal
// report.
std::int16_t read_v2_street_file();
