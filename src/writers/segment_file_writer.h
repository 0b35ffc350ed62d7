#pragma once

// Writer of the segment file (.st1) of the new street file set.
//
// Layout: a 300-byte St1Header, then one 14-byte SegmentRecordV3 for every
// segment of the old file, in table order. Integers little-endian, reals
// IEEE 754 doubles, little-endian. No trailer.
//
// St1Header, 300 bytes:
//
//   OFFSET  SIZE  FIELD
//        0    25  identity            "STREET FILE1", zero-filled
//       25    10  version             "V3.0", zero-filled
//       35    85  map_title           at most 84 characters, zero-filled
//      120     4  (none)              always 0
//      124     4  segment_last_index  sign-extended; -1 for no segments
//      128     8  P1                  its 8 bytes copied unchanged
//      136    32  (none)              four reals 0.0
//      168     2  min_x               signed, the segment bounds
//      170     2  min_y
//      172     2  max_x
//      174     2  max_y
//      176   124  (none)              zero
//
// SegmentRecordV3, 14 bytes; each end point's x and y now travel together:
//
//   OFFSET  SIZE  FIELD
//        0     2  x1
//        2     2  y1
//        4     2  x2
//        6     2  y2
//        8     2  carried_word  unchanged from the old record
//       10     2  (none)        always 0
//       12     2  flags         bits 0-3 kind (mapped), 4-7 subkind, 8-9 set,
//                               10-15 clear
//
// The old kind 0, 1, 2 and 3..15 become 1, 3, 11 and 12; the subkind is the
// old attributes' bits 8-11. So flags = kind' + 16 * subkind + 0x0300: old
// attributes 0x0302 give 0x033B, 0xF0F0 give 0x0301, 0x0A0F give 0x03AC.
//
// The bounds: none for an empty table (all 0); the fixed box 15000, 15000,
// 16000, 16000 for exactly one segment, whatever its coordinates; otherwise
// the signed minima and maxima of all x and all y values.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSt1HeaderSize = 300;
constexpr std::size_t kSegmentRecordV3Size = 14;
constexpr std::size_t kSt1IdentitySize = 25;
constexpr std::size_t kSt1VersionSize = 10;
constexpr std::size_t kSt1TitleSize = 85;
// identity, version, title, 0, last index, P1, four reals, four bounds, zeros
static_assert(kSt1IdentitySize + kSt1VersionSize + kSt1TitleSize + sizeof(std::int32_t) +
                  sizeof(std::int32_t) + sizeof(double) + 4 * sizeof(double) +
                  4 * sizeof(std::int16_t) + 124 ==
              kSt1HeaderSize);
// x1, y1, x2, y2, carried word, 0, flags
static_assert(7 * sizeof(std::uint16_t) == kSegmentRecordV3Size);

struct SegmentBounds {
  std::int16_t min_x;
  std::int16_t min_y;
  std::int16_t max_x;
  std::int16_t max_y;
};

struct St1Header {
  char identity[kSt1IdentitySize];
  char version[kSt1VersionSize];
  char map_title[kSt1TitleSize];
  std::int32_t segment_last_index;
  double P1;
  SegmentBounds bounds;
};

struct SegmentRecordV3 {
  std::int16_t x1;
  std::int16_t y1;
  std::int16_t x2;
  std::int16_t y2;
  std::uint16_t carried_word;
  std::uint16_t flags;
};

// Filled and written once per run.
extern St1Header g_st1_header;

// Writes the whole segment file from the street tables; a file error ends
// the run through the fatal report (codes 8, 9, 10).
void write_segment_file();

// Stores the bounds of all segments in g_st1_header; its
// segment_last_index must be set.
void compute_segment_bounds();

// Widens the box to take in (x, y), after putting it in order.
void extend_bounds(std::int16_t x, std::int16_t y, std::int16_t& min_x, std::int16_t& min_y,
                   std::int16_t& max_x, std::int16_t& max_y);

// Swaps minimum and maximum where they are the wrong way round.
void normalize_box(std::int16_t& min_x, std::int16_t& min_y, std::int16_t& max_x,
                   std::int16_t& max_y);

// The new kind for an old one.
std::uint16_t map_kind(std::uint16_t old_kind);

// Flags of the new record from the old attributes word.
std::uint16_t flags_from_attributes(std::uint16_t attributes);

void encode_st1_header(const St1Header& header, unsigned char* bytes);
void encode_segment_v3(const SegmentRecordV3& record, unsigned char* bytes);
