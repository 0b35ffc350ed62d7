/*
 * Turns decoded old segments and addresses into new records by pure arithmetic and text rules,
 * with no shared state. A segment keeps its coordinates while its attributes word is taken apart,
 * mapped and repacked as flags. An address goes through clean_address_tags first and
 * convert_address second, which splits its one range into two sides and copies the cleaned tags to
 * both.
 */
#include "format/conversion_rules.h"

#include <cstring>
#include <utility>

#include "text/text_utils.h"

namespace v2to3::format {

namespace {

// Bits 8 and 9, set in every flags word made here. They cannot collide with the subkind, which
// moves from bits 8-11 down to bits 4-7.
constexpr std::uint16_t kFlagsFixedBits = 0x0300;
// Bits of a flags word that no old attributes word sets: 10-15.
constexpr std::uint16_t kFlagsClearBits = 0xFC00;

// The sum is made unsigned because signed overflow is undefined: 2147483647 becomes -2147483648.
std::int32_t plus_one(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1U);
}

}  // namespace

std::uint16_t map_kind(std::uint16_t old_kind) {
  switch (old_kind) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 11;
    default:
      return 12;
  }
}

std::uint16_t kind_of_attributes(std::uint16_t attributes) {
  return static_cast<std::uint16_t>(attributes & 0x000F);
}

std::uint16_t subkind_of_attributes(std::uint16_t attributes) {
  return static_cast<std::uint16_t>((attributes >> 8) & 0x000F);
}

std::uint16_t kind_of_flags(std::uint16_t flags) {
  return static_cast<std::uint16_t>(flags & 0x000F);
}

std::uint16_t subkind_of_flags(std::uint16_t flags) {
  return static_cast<std::uint16_t>((flags >> 4) & 0x000F);
}

// For 0x0302, kind 2 maps to 11 (0x000B), subkind 3 shifts to 0x0030, and with 0x0300 the result
// is 0x033B.
std::uint16_t flags_from_attributes(std::uint16_t attributes) {
  return static_cast<std::uint16_t>(map_kind(kind_of_attributes(attributes)) |
                                    (subkind_of_attributes(attributes) << 4) | kFlagsFixedBits);
}

// Bits 4-7 are not tested, since a subkind may take all sixteen values. 0x033B passes, while
// 0x0302 fails because no old kind maps to 2.
bool flags_from_some_attributes(std::uint16_t flags) {
  const std::uint16_t kind = kind_of_flags(flags);
  const bool mapped_kind = kind == 1 || kind == 3 || kind == 11 || kind == 12;
  return mapped_kind && (flags & kFlagsFixedBits) == kFlagsFixedBits &&
         (flags & kFlagsClearBits) == 0;
}

SegmentRecordV3 convert_segment(const SegmentRecordV2& old) {
  return SegmentRecordV3{
      .x1 = old.x1,
      .y1 = old.y1,
      .x2 = old.x2,
      .y2 = old.y2,
      .carried_word = old.carried_word,
      .flags = flags_from_attributes(old.attributes),
  };
}

void normalize_box(std::int16_t& min_x, std::int16_t& min_y, std::int16_t& max_x,
                   std::int16_t& max_y) {
  if (min_x > max_x) {
    std::swap(min_x, max_x);
  }
  if (min_y > max_y) {
    std::swap(min_y, max_y);
  }
}

// Ordering comes first because compute_bounds seeds the box with the ends of segment 0, which may
// be reversed: x from 50 to 10 becomes 10 to 50 before x is compared.
void extend_bounds(std::int16_t x, std::int16_t y, std::int16_t& min_x, std::int16_t& min_y,
                   std::int16_t& max_x, std::int16_t& max_y) {
  normalize_box(min_x, min_y, max_x, max_y);
  if (x < min_x) {
    min_x = x;
  }
  if (x > max_x) {
    max_x = x;
  }
  if (y < min_y) {
    min_y = y;
  }
  if (y > max_y) {
    max_y = y;
  }
}

// The smaller end is raised before the right side is derived, so 5..6 gives left 6..6 and right
// 7..7. The zero test also sees the raised values, which is why -1..0 counts as 0..0.
AddressRangeV3 split_address_range(std::int32_t first_address, std::int32_t second_address) {
  std::int32_t a = first_address;
  std::int32_t b = second_address;
  if (a < b) {
    a = plus_one(a);
  } else if (a > b) {
    b = plus_one(b);
  }
  AddressRangeV3 range{a, b, a, b};
  if (a != 0 || b != 0) {
    range.right_from = plus_one(a);
    range.right_to = plus_one(b);
  }
  return range;
}

// Spaces go first, so a tag of blanks alone also becomes ".". That takes two bytes, which even the
// 3-byte tags can hold.
void clean_tag(char* tag) {
  text::remove_spaces(tag);
  if (tag[0] == '\0') {
    std::strcpy(tag, ".");
  }
}

void clean_address_tags(AddressRecordV2& record) {
  clean_tag(record.tag1);
  clean_tag(record.tag2);
  clean_tag(record.tag3);
}

AddressRecordV3 convert_address(const AddressRecordV2& cleaned) {
  const AddressRangeV3 range = split_address_range(cleaned.first_address, cleaned.second_address);
  AddressRecordV3 record{};
  record.left_from = range.left_from;
  record.left_to = range.left_to;
  record.right_from = range.right_from;
  record.right_to = range.right_to;
  std::strcpy(record.left_tag1, cleaned.tag1);
  std::strcpy(record.right_tag1, cleaned.tag1);
  std::strcpy(record.left_tag3, cleaned.tag3);
  std::strcpy(record.right_tag3, cleaned.tag3);
  return record;
}

}  // namespace v2to3::format
