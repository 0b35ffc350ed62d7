#pragma once

// The new street file set, version 3.0: three files, each a 300-byte header
// and fixed-size records. Integers little-endian two's complement, reals
// IEEE 754 doubles, little-endian. No file has a trailer. Texts are
// zero-terminated inside fixed-width fields (text_field.h); every header
// byte not named below is zero.
//
// Segment file (.st1): St1Header, then SegmentRecordV3 i at 300 + 14i.
//
//   St1Header, 300 bytes:
//   OFFSET  SIZE  FIELD
//        0    25  identity            "STREET FILE1"
//       25    10  version             "V3.0"
//       35    85  map_title           at most 84 characters
//      120     4  (none)              always 0
//      124     4  segment_last_index  signed; -1 for no segments
//      128     8  P1                  real
//      136    32  (none)              four reals 0.0
//      168     2  min_x               signed; the segment bounds
//      170     2  min_y
//      172     2  max_x
//      174     2  max_y
//      176   124  (none)              zero
//
//   SegmentRecordV3, 14 bytes; each end point's x and y travel together:
//   OFFSET  SIZE  FIELD
//        0     2  x1            signed
//        2     2  y1            signed
//        4     2  x2            signed
//        6     2  y2            signed
//        8     2  carried_word
//       10     2  (none)        always 0
//       12     2  flags         bits 0-3 kind, 4-7 subkind, 8-9 set, 10-15
//                               clear (conversion_rules.h)
//
// Address file (.st2): St2Header, then AddressRecordV3 i at 300 + 34i, one
// per segment for as many segments as the old file had address records.
//
//   St2Header, 300 bytes:
//   OFFSET  SIZE  FIELD
//        0    40  identity  "STREET FILE2"
//       40    10  version   "V3.0"
//       50   250  (none)    zero
//
//   AddressRecordV3, 34 bytes, fields back to back:
//   OFFSET  SIZE  FIELD
//        0     4  left_from   signed
//        4     4  left_to     signed
//        8     4  right_from  signed
//       12     4  right_to    signed
//       16     3  left_tag1   text, at most 2 characters
//       19     3  right_tag1
//       22     6  left_tag3   text, at most 5 characters
//       28     6  right_tag3
//
// Street-name file (.st3): St3Header, then name i at 300 + 30i, each the
// name, its terminator and zeros to the end of its 30 bytes (NameRecord,
// street_file_v2.h).
//
//   St3Header, 300 bytes:
//   OFFSET  SIZE  FIELD
//        0    40  identity         "STREET FILE3"
//       40    10  version          "V3.0"
//       50     4  name_last_index  signed; -1 for no names
//       54   246  (none)           zero

#include <cstddef>
#include <cstdint>
#include <span>

namespace v2to3::format {

constexpr std::size_t kV3HeaderSize = 300;
constexpr std::size_t kSt1IdentitySize = 25;
constexpr std::size_t kSt1TitleSize = 85;
constexpr std::size_t kSt23IdentitySize = 40;  // the address and name files
constexpr std::size_t kVersionFieldSize = 10;
constexpr std::size_t kSegmentRecordV3Size = 14;
constexpr std::size_t kAddressRecordV3Size = 34;
constexpr std::size_t kV3Tag1Size = 3;
constexpr std::size_t kV3Tag3Size = 6;

inline constexpr const char* kSt1Identity = "STREET FILE1";
inline constexpr const char* kSt2Identity = "STREET FILE2";
inline constexpr const char* kSt3Identity = "STREET FILE3";
inline constexpr const char* kV3VersionText = "V3.0";

// Where each field of a header or record starts, as in the tables above:
// the one place the encoders, the decoders and the checks of the bytes
// take them from.
constexpr std::size_t kSt1IdentityAt = 0;
constexpr std::size_t kSt1VersionAt = 25;
constexpr std::size_t kSt1TitleAt = 35;
constexpr std::size_t kSt1ReservedAt = 120;
constexpr std::size_t kSt1SegmentLastIndexAt = 124;
constexpr std::size_t kSt1P1At = 128;
constexpr std::size_t kSt1ZeroRealsAt = 136;
constexpr std::size_t kSt1MinXAt = 168;
constexpr std::size_t kSt1MinYAt = 170;
constexpr std::size_t kSt1MaxXAt = 172;
constexpr std::size_t kSt1MaxYAt = 174;
constexpr std::size_t kSt23IdentityAt = 0;  // the address and name files
constexpr std::size_t kSt23VersionAt = 40;
constexpr std::size_t kSt3NameLastIndexAt = 50;
constexpr std::size_t kSegmentV3X1At = 0;
constexpr std::size_t kSegmentV3Y1At = 2;
constexpr std::size_t kSegmentV3X2At = 4;
constexpr std::size_t kSegmentV3Y2At = 6;
constexpr std::size_t kSegmentV3CarriedWordAt = 8;
constexpr std::size_t kSegmentV3ReservedAt = 10;
constexpr std::size_t kSegmentV3FlagsAt = 12;
constexpr std::size_t kAddressV3LeftFromAt = 0;
constexpr std::size_t kAddressV3LeftToAt = 4;
constexpr std::size_t kAddressV3RightFromAt = 8;
constexpr std::size_t kAddressV3RightToAt = 12;
constexpr std::size_t kAddressV3LeftTag1At = 16;
constexpr std::size_t kAddressV3RightTag1At = 19;
constexpr std::size_t kAddressV3LeftTag3At = 22;
constexpr std::size_t kAddressV3RightTag3At = 28;

// The fields follow one another as the tables say.
static_assert(kSt1IdentityAt == 0);
static_assert(kSt1VersionAt == kSt1IdentityAt + kSt1IdentitySize);
static_assert(kSt1TitleAt == kSt1VersionAt + kVersionFieldSize);
static_assert(kSt1ReservedAt == kSt1TitleAt + kSt1TitleSize);
static_assert(kSt1SegmentLastIndexAt == kSt1ReservedAt + sizeof(std::int32_t));
static_assert(kSt1P1At == kSt1SegmentLastIndexAt + sizeof(std::int32_t));
static_assert(kSt1ZeroRealsAt == kSt1P1At + sizeof(double));
static_assert(kSt1MinXAt == kSt1ZeroRealsAt + 4 * sizeof(double));
static_assert(kSt1MinYAt == kSt1MinXAt + sizeof(std::int16_t));
static_assert(kSt1MaxXAt == kSt1MinYAt + sizeof(std::int16_t));
static_assert(kSt1MaxYAt == kSt1MaxXAt + sizeof(std::int16_t));
static_assert(kSt23IdentityAt == 0);
static_assert(kSt23VersionAt == kSt23IdentityAt + kSt23IdentitySize);
static_assert(kSt3NameLastIndexAt == kSt23VersionAt + kVersionFieldSize);
static_assert(kSegmentV3X1At == 0);
static_assert(kSegmentV3Y1At == kSegmentV3X1At + sizeof(std::int16_t));
static_assert(kSegmentV3X2At == kSegmentV3Y1At + sizeof(std::int16_t));
static_assert(kSegmentV3Y2At == kSegmentV3X2At + sizeof(std::int16_t));
static_assert(kSegmentV3CarriedWordAt == kSegmentV3Y2At + sizeof(std::int16_t));
static_assert(kSegmentV3ReservedAt == kSegmentV3CarriedWordAt + sizeof(std::uint16_t));
static_assert(kSegmentV3FlagsAt == kSegmentV3ReservedAt + sizeof(std::uint16_t));
static_assert(kSegmentV3FlagsAt + sizeof(std::uint16_t) == kSegmentRecordV3Size);
static_assert(kAddressV3LeftFromAt == 0);
static_assert(kAddressV3LeftToAt == kAddressV3LeftFromAt + sizeof(std::int32_t));
static_assert(kAddressV3RightFromAt == kAddressV3LeftToAt + sizeof(std::int32_t));
static_assert(kAddressV3RightToAt == kAddressV3RightFromAt + sizeof(std::int32_t));
static_assert(kAddressV3LeftTag1At == kAddressV3RightToAt + sizeof(std::int32_t));
static_assert(kAddressV3RightTag1At == kAddressV3LeftTag1At + kV3Tag1Size);
static_assert(kAddressV3LeftTag3At == kAddressV3RightTag1At + kV3Tag1Size);
static_assert(kAddressV3RightTag3At == kAddressV3LeftTag3At + kV3Tag3Size);
static_assert(kAddressV3RightTag3At + kV3Tag3Size == kAddressRecordV3Size);

// identity, version, title, 0, last index, P1, four reals, four bounds, zeros
static_assert(kSt1IdentitySize + kVersionFieldSize + kSt1TitleSize + sizeof(std::int32_t) +
                  sizeof(std::int32_t) + sizeof(double) + 4 * sizeof(double) +
                  4 * sizeof(std::int16_t) + 124 ==
              kV3HeaderSize);
// x1, y1, x2, y2, carried word, 0, flags
static_assert(7 * sizeof(std::uint16_t) == kSegmentRecordV3Size);
// identity, version, zeros
static_assert(kSt23IdentitySize + kVersionFieldSize + 250 == kV3HeaderSize);
// four addresses, two tag1 texts, two tag3 texts
static_assert(4 * sizeof(std::int32_t) + 2 * kV3Tag1Size + 2 * kV3Tag3Size == kAddressRecordV3Size);
// identity, version, last index, zeros
static_assert(kSt23IdentitySize + kVersionFieldSize + sizeof(std::int32_t) + 246 == kV3HeaderSize);

// The runs of bytes the tables keep zero, outside every text field: the
// translator always writes them as 0.
struct ZeroRun {
  std::size_t at;
  std::size_t size;
};

constexpr std::size_t kSt1ZeroTailAt = kSt1MaxYAt + sizeof(std::int16_t);
constexpr std::size_t kSt2ZeroTailAt = kSt23VersionAt + kVersionFieldSize;
constexpr std::size_t kSt3ZeroTailAt = kSt3NameLastIndexAt + sizeof(std::int32_t);

inline constexpr ZeroRun kSt1ZeroRuns[] = {
    {kSt1ReservedAt, sizeof(std::int32_t)},
    {kSt1ZeroRealsAt, 4 * sizeof(double)},
    {kSt1ZeroTailAt, kV3HeaderSize - kSt1ZeroTailAt},
};
inline constexpr ZeroRun kSt2ZeroRuns[] = {{kSt2ZeroTailAt, kV3HeaderSize - kSt2ZeroTailAt}};
inline constexpr ZeroRun kSt3ZeroRuns[] = {{kSt3ZeroTailAt, kV3HeaderSize - kSt3ZeroTailAt}};
inline constexpr ZeroRun kSegmentV3ZeroRuns[] = {{kSegmentV3ReservedAt, sizeof(std::uint16_t)}};

static_assert(kSt1ZeroTailAt == 176 && kV3HeaderSize - kSt1ZeroTailAt == 124);
static_assert(kSt1ZeroRealsAt + 4 * sizeof(double) == kSt1MinXAt);
static_assert(kSt1ReservedAt + sizeof(std::int32_t) == kSt1SegmentLastIndexAt);
static_assert(kSt2ZeroTailAt == 50 && kV3HeaderSize - kSt2ZeroTailAt == 250);
static_assert(kSt3ZeroTailAt == 54 && kV3HeaderSize - kSt3ZeroTailAt == 246);

// How many bytes of the runs are not zero, and the offset of the first.
struct NonZeroBytes {
  std::size_t count = 0;
  std::size_t first = 0;
};

NonZeroBytes nonzero_bytes(std::span<const unsigned char> bytes, std::span<const ZeroRun> runs);

using HeaderBytes = std::span<unsigned char, kV3HeaderSize>;
using ConstHeaderBytes = std::span<const unsigned char, kV3HeaderSize>;

struct SegmentBounds {
  std::int16_t min_x;
  std::int16_t min_y;
  std::int16_t max_x;
  std::int16_t max_y;
};

struct St1Header {
  char identity[kSt1IdentitySize];
  char version[kVersionFieldSize];
  char map_title[kSt1TitleSize];
  std::int32_t segment_last_index;
  double P1;
  SegmentBounds bounds;
};

St1Header decode_st1_header(ConstHeaderBytes bytes);
void encode_st1_header(const St1Header& header, HeaderBytes bytes);

struct SegmentRecordV3 {
  std::int16_t x1;
  std::int16_t y1;
  std::int16_t x2;
  std::int16_t y2;
  std::uint16_t carried_word;
  std::uint16_t flags;
};

SegmentRecordV3 decode_segment_v3(std::span<const unsigned char, kSegmentRecordV3Size> bytes);
void encode_segment_v3(const SegmentRecordV3& record,
                       std::span<unsigned char, kSegmentRecordV3Size> bytes);

struct St2Header {
  char identity[kSt23IdentitySize];
  char version[kVersionFieldSize];
};

St2Header decode_st2_header(ConstHeaderBytes bytes);
void encode_st2_header(const St2Header& header, HeaderBytes bytes);

struct AddressRecordV3 {
  std::int32_t left_from;
  std::int32_t left_to;
  std::int32_t right_from;
  std::int32_t right_to;
  char left_tag1[kV3Tag1Size];
  char right_tag1[kV3Tag1Size];
  char left_tag3[kV3Tag3Size];
  char right_tag3[kV3Tag3Size];
};

AddressRecordV3 decode_address_v3(std::span<const unsigned char, kAddressRecordV3Size> bytes);
// The texts are written with their terminators only: the bytes behind a
// terminator keep what the buffer held.
void encode_address_v3(const AddressRecordV3& record,
                       std::span<unsigned char, kAddressRecordV3Size> bytes);

struct St3Header {
  char identity[kSt23IdentitySize];
  char version[kVersionFieldSize];
  std::int32_t name_last_index;
};

St3Header decode_st3_header(ConstHeaderBytes bytes);
void encode_st3_header(const St3Header& header, HeaderBytes bytes);

}  // namespace v2to3::format
