#pragma once

// The tables of the old street file, process-wide.
//
// The reader fills them once per run, straight from the file, and the
// writers only read them. They are allocated at their full capacity and are
// zero at program start.
//
// SegmentRecordV2, 12 bytes, one street segment with two end points.
// Integers are little-endian; note that both x values come before both y
// values:
//
//   OFFSET  SIZE  FIELD
//        0     2  x1            signed, x of the first end point
//        2     2  x2            signed, x of the second end point
//        4     2  y1            signed, y of the first end point
//        6     2  y2            signed, y of the second end point
//        8     2  carried_word  carried into the new segment file unchanged
//       10     2  attributes    bits 0-3 kind, bits 8-11 subkind; the other
//                               bits carry nothing
//
// NameRecord, 30 bytes: a zero-terminated street name of at most 29
// characters; the bytes after the terminator carry nothing.
//
// The tables keep the records as the bytes that were read, so each table is
// loaded by one counted read, and a record is decoded field by field where
// it is used.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSegmentCapacity = 4001;
constexpr std::size_t kNameCapacity = 1501;
constexpr std::size_t kSegmentRecordV2Size = 12;
constexpr std::size_t kNameRecordSize = 30;
constexpr std::size_t kTextBlockSize = 100;  // header, title and parameter blocks

struct SegmentRecordV2 {
  std::int16_t x1;
  std::int16_t x2;
  std::int16_t y1;
  std::int16_t y2;
  std::uint16_t carried_word;
  std::uint16_t attributes;
};
static_assert(4 * sizeof(std::int16_t) + 2 * sizeof(std::uint16_t) == kSegmentRecordV2Size);

SegmentRecordV2 decode_segment_v2(const unsigned char* bytes);

struct StreetTables {
  unsigned char segments[kSegmentCapacity][kSegmentRecordV2Size];
  std::int16_t segment_last_index;  // segment count minus one; -1 for none
  unsigned char names[kNameCapacity][kNameRecordSize];
  std::int16_t name_last_index;  // name count minus one; -1 for none
  char header_text[kTextBlockSize];
  char map_title[kTextBlockSize];  // cut at its first carriage return
  double P1;                       // first value of the parameter line
  std::int32_t address_start;      // input position of the address area
};

extern StreetTables g_street;
