#pragma once

// How the fields of an old street file become the fields of the new set.
// Pure rules over decoded records, shared by the translator, which applies
// them, and the inspector, which checks a set against them.
//
// Segments. The end points and the carried word are copied as they stand;
// flags = mapped kind + 16 * subkind + 0x0300, where the old kind
// (attributes bits 0-3) 0, 1, 2 and 3..15 maps to 1, 3, 11 and 12 and the
// subkind is attributes bits 8-11. Old attributes 0x0302 give 0x033B,
// 0xF0F0 give 0x0301, 0x0A0F give 0x03AC.
//
// Bounds. None for an empty table (all 0); the fixed box 15000, 15000,
// 16000, 16000 for exactly one segment, whatever its coordinates; otherwise
// the signed minima and maxima of all x and of all y.
//
// Addresses. The old record holds one range, the new one a left and a
// right range. The left side takes the old range with the smaller of two
// different ends raised by one; the right side the left one plus one,
// except that a range of 0 to 0 stays 0 to 0 on both sides. Raising wraps
// in 32-bit two's complement:
//
//   old 100..198  ->  left 101..198, right 102..199
//   old 198..100  ->  left 198..101, right 199..102
//   old 150..150  ->  left 150..150, right 151..151
//   old   0..0    ->  left   0..0,   right   0..0
//   old  -1..0    ->  left   0..0,   right   0..0
//
// Tags. Every whitespace character is removed from an old tag, and an empty
// one becomes "."; tag1 goes to both sides' tag1, tag3 to both sides' tag3,
// and tag2 is not carried.

#include <cstdint>

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"

namespace v2to3::format {

// The new kind for an old one.
std::uint16_t map_kind(std::uint16_t old_kind);

// Flags of the new record from the old attributes word.
std::uint16_t flags_from_attributes(std::uint16_t attributes);

// The fields of an attributes word or a flags word.
std::uint16_t kind_of_attributes(std::uint16_t attributes);
std::uint16_t subkind_of_attributes(std::uint16_t attributes);
std::uint16_t kind_of_flags(std::uint16_t flags);
std::uint16_t subkind_of_flags(std::uint16_t flags);

// True when some old attributes word gives these flags.
bool flags_from_some_attributes(std::uint16_t flags);

SegmentRecordV3 convert_segment(const SegmentRecordV2& old);

// The box stored for a table of exactly one segment.
inline constexpr SegmentBounds kSingleSegmentBounds = {15000, 15000, 16000, 16000};

// Swaps minimum and maximum where they are the wrong way round.
void normalize_box(std::int16_t& min_x, std::int16_t& min_y, std::int16_t& max_x,
                   std::int16_t& max_y);

// Widens the box to take in (x, y), after putting it in order.
void extend_bounds(std::int16_t x, std::int16_t y, std::int16_t& min_x, std::int16_t& min_y,
                   std::int16_t& max_x, std::int16_t& max_y);

// One segment's end points, whichever version it came from.
struct SegmentEnds {
  std::int16_t x1;
  std::int16_t y1;
  std::int16_t x2;
  std::int16_t y2;
};

// The bounds stored for count segments; ends_of(i) gives segment i.
template <typename EndsOf>
SegmentBounds compute_bounds(std::int32_t count, EndsOf ends_of) {
  if (count == 1) {
    return kSingleSegmentBounds;
  }
  if (count <= 0) {
    return SegmentBounds{0, 0, 0, 0};
  }
  const SegmentEnds first = ends_of(0);
  SegmentBounds b{first.x1, first.y1, first.x2, first.y2};
  for (std::int32_t i = 0; i < count; ++i) {
    const SegmentEnds s = ends_of(i);
    extend_bounds(s.x1, s.y1, b.min_x, b.min_y, b.max_x, b.max_y);
    extend_bounds(s.x2, s.y2, b.min_x, b.min_y, b.max_x, b.max_y);
  }
  return b;
}

struct AddressRangeV3 {
  std::int32_t left_from;
  std::int32_t left_to;
  std::int32_t right_from;
  std::int32_t right_to;
};

// The left and right ranges for an old range.
AddressRangeV3 split_address_range(std::int32_t first_address, std::int32_t second_address);

// Removes every whitespace character; an empty tag becomes ".".
void clean_tag(char* tag);

// Cleans the three tags of a decoded old record, tag1, tag2, tag3 in order.
void clean_address_tags(AddressRecordV2& record);

// The new record for an old one whose tags are cleaned.
AddressRecordV3 convert_address(const AddressRecordV2& cleaned);

}  // namespace v2to3::format
