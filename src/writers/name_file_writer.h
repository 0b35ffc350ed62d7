#pragma once

// Writer of the street-name file (.st3) of the new street file set.
//
// Layout, integers little-endian, no trailer:
//
//   OFFSET      SIZE  CONTENT
//   0            300  St3Header
//   300 + 30i     30  name i, for i = 0 to the name last index
//
// St3Header, 300 bytes:
//
//   OFFSET  SIZE  FIELD
//        0    40  identity         "STREET FILE3", zero-filled
//       40    10  version          "V3.0", zero-filled
//       50     4  name_last_index  sign-extended; -1 for no names
//       54   246  (none)           zero
//
// A name record is the name, its terminator and zeros to the end of its 30
// bytes, whatever the old record held after the terminator.

#include <cstddef>

constexpr std::size_t kSt3HeaderSize = 300;
constexpr std::size_t kSt3IdentitySize = 40;
constexpr std::size_t kSt3VersionSize = 10;
static_assert(kSt3IdentitySize + kSt3VersionSize + 4 + 246 == kSt3HeaderSize);

// Writes the whole street-name file from the name table; a file error ends
// the run through the fatal report (14 for the open, 16 for the header, 15
// for a record).
void write_name_file();
