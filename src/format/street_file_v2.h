#pragma once

// The old single-file street database: version 2.0, and version 1.0, which
// has the same layout.
//
// Layout, S segments and N names; integers little-endian two's complement:
//
//   OFFSET                 SIZE    CONTENT
//   0                      100     header block: text whose first word is
//                                  "Street" and whose fourth word is "1.0"
//                                  or "2.0" ("Street File Version 2.0")
//   100                    2       segment last index, signed (S - 1)
//   102                    12 * S  segment table, SegmentRecordV2
//   102 + 12S              2       name last index, signed (N - 1)
//   104 + 12S              30 * N  street-name table, NameRecord
//   104 + 12S + 30N        100     title block: the map title; a carriage
//                                  return and what follows it are not part
//                                  of the title
//   204 + 12S + 30N        100     parameter block: eight numbers separated
//                                  by whitespace, of which only the first,
//                                  P1, is used
//   304 + 12S + 30N        rest    address area: AddressRecordV2 records,
//                                  record i for segment i, to the end of
//                                  the file (its length need not be a
//                                  multiple of 20)
//
// A last index of -1 means an empty table. There is no trailer. The three
// blocks are texts in 100-byte fields (text_field.h).
//
// SegmentRecordV2, 12 bytes, one street segment with two end points; both
// x values come before both y values:
//
//   OFFSET  SIZE  FIELD
//        0     2  x1            signed, x of the first end point
//        2     2  x2            signed, x of the second end point
//        4     2  y1            signed, y of the first end point
//        6     2  y2            signed, y of the second end point
//        8     2  carried_word  carried into the new segment file unchanged
//       10     2  attributes    bits 0-3 kind, bits 8-11 subkind; bits 4-7
//                               and 12-15 carry nothing
//
// NameRecord, 30 bytes: a street name of at most 29 characters and its
// terminator; the bytes behind the terminator carry nothing.
//
// AddressRecordV2, 20 bytes, fields back to back. The second address starts
// at the odd offset 7, so a record is decoded field by field:
//
//   OFFSET  SIZE  FIELD
//        0     4  first_address   signed, one end of the address range
//        4     3  tag1            text, at most 2 characters
//        7     4  second_address  signed, the other end of the range
//       11     3  tag2            text, at most 2 characters
//       14     6  tag3            text, at most 5 characters

#include <cstddef>
#include <cstdint>
#include <span>

namespace v2to3::format {

constexpr std::size_t kTextBlockSize = 100;  // header, title and parameter blocks
constexpr std::size_t kCountFieldSize = 2;
constexpr std::size_t kSegmentRecordV2Size = 12;
constexpr std::size_t kNameRecordSize = 30;
constexpr std::size_t kAddressRecordV2Size = 20;
constexpr std::size_t kTag1Size = 3;
constexpr std::size_t kTag2Size = 3;
constexpr std::size_t kTag3Size = 6;

// The most segments and names a street database holds.
constexpr std::size_t kSegmentCapacity = 4001;
constexpr std::size_t kNameCapacity = 1501;

// The two header words that identify the file, and the versions read.
inline constexpr const char* kV2FirstWord = "Street";
inline constexpr const char* kV2Versions[] = {"1.0", "2.0"};

// Where each field of a record starts, as in the tables above: the one
// place the decoders and the checks of the bytes take them from. Old
// segment and address records are only ever decoded: nothing writes the
// old layout.
constexpr std::size_t kSegmentV2X1At = 0;
constexpr std::size_t kSegmentV2X2At = 2;
constexpr std::size_t kSegmentV2Y1At = 4;
constexpr std::size_t kSegmentV2Y2At = 6;
constexpr std::size_t kSegmentV2CarriedWordAt = 8;
constexpr std::size_t kSegmentV2AttributesAt = 10;
constexpr std::size_t kAddressV2FirstAddressAt = 0;
constexpr std::size_t kAddressV2Tag1At = 4;
constexpr std::size_t kAddressV2SecondAddressAt = 7;
constexpr std::size_t kAddressV2Tag2At = 11;
constexpr std::size_t kAddressV2Tag3At = 14;

// x1, x2, y1, y2, carried word, attributes, back to back
static_assert(kSegmentV2X1At == 0);
static_assert(kSegmentV2X2At == kSegmentV2X1At + sizeof(std::int16_t));
static_assert(kSegmentV2Y1At == kSegmentV2X2At + sizeof(std::int16_t));
static_assert(kSegmentV2Y2At == kSegmentV2Y1At + sizeof(std::int16_t));
static_assert(kSegmentV2CarriedWordAt == kSegmentV2Y2At + sizeof(std::int16_t));
static_assert(kSegmentV2AttributesAt == kSegmentV2CarriedWordAt + sizeof(std::uint16_t));
static_assert(kSegmentV2AttributesAt + sizeof(std::uint16_t) == kSegmentRecordV2Size);
// first address, tag1, second address, tag2, tag3, back to back
static_assert(kAddressV2FirstAddressAt == 0);
static_assert(kAddressV2Tag1At == kAddressV2FirstAddressAt + sizeof(std::int32_t));
static_assert(kAddressV2SecondAddressAt == kAddressV2Tag1At + kTag1Size);
static_assert(kAddressV2Tag2At == kAddressV2SecondAddressAt + sizeof(std::int32_t));
static_assert(kAddressV2Tag3At == kAddressV2Tag2At + kTag2Size);
static_assert(kAddressV2Tag3At + kTag3Size == kAddressRecordV2Size);

// Offsets of the parts of a file with these counts.
struct V2Layout {
  std::int64_t segment_count;    // 100
  std::int64_t segment_table;    // 102
  std::int64_t name_count;       // 102 + 12S
  std::int64_t name_table;       // 104 + 12S
  std::int64_t title_block;      // 104 + 12S + 30N
  std::int64_t parameter_block;  // 204 + 12S + 30N
  std::int64_t address_area;     // 304 + 12S + 30N
};
V2Layout v2_layout(std::int64_t segments, std::int64_t names);

using TextBlockBytes = std::span<const unsigned char, kTextBlockSize>;

// The text of a block: up to its first zero byte, at most 99 characters.
void decode_text_block(TextBlockBytes bytes, char (&text)[kTextBlockSize]);

std::int16_t decode_last_index(std::span<const unsigned char, kCountFieldSize> bytes);
void encode_last_index(std::int16_t last_index, std::span<unsigned char, kCountFieldSize> bytes);

struct SegmentRecordV2 {
  std::int16_t x1;
  std::int16_t x2;
  std::int16_t y1;
  std::int16_t y2;
  std::uint16_t carried_word;
  std::uint16_t attributes;
};

SegmentRecordV2 decode_segment_v2(std::span<const unsigned char, kSegmentRecordV2Size> bytes);

struct NameRecord {
  char name[kNameRecordSize];  // at most 29 characters
};

NameRecord decode_name_record(std::span<const unsigned char, kNameRecordSize> bytes);
// The name, its terminator and zeros to the end of the record.
void encode_name_record(const NameRecord& record, std::span<unsigned char, kNameRecordSize> bytes);

// The texts are as stored, cut at their terminators (no cleaning).
struct AddressRecordV2 {
  std::int32_t first_address;
  char tag1[kTag1Size];
  std::int32_t second_address;
  char tag2[kTag2Size];
  char tag3[kTag3Size];
};

AddressRecordV2 decode_address_v2(std::span<const unsigned char, kAddressRecordV2Size> bytes);

}  // namespace v2to3::format
