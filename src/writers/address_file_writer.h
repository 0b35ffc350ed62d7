#pragma once

// Writer of the address file (.st2) of the new street file set.
//
// The old file holds one address range per segment; the new one a left and
// a right range. The left side takes the old range with the smaller of two
// different ends raised by one; the right side the same range plus one,
// except that a range of 0 to 0 stays 0 to 0:
//
//   old 100..198  ->  left 101..198, right 102..199
//   old 198..100  ->  left 198..101, right 199..102
//   old 150..150  ->  left 150..150, right 151..151
//   old   0..0    ->  left   0..0,   right   0..0
//   old  -1..0    ->  left   0..0,   right   0..0
//
// Layout: a 300-byte St2Header ("STREET FILE2" in a 40-byte field, "V3.0"
// in a 10-byte field, zeros), then one 34-byte AddressRecordV3 per staged
// record, for the indexes 0 up to the segment last index, ending early at
// the first record the staging file cannot supply. Integers little-endian.
//
// AddressRecordV3, 34 bytes:
//
//   OFFSET  SIZE  FIELD
//        0     4  left_from
//        4     4  left_to
//        8     4  right_from
//       12     4  right_to
//       16     3  left_tag1    the old tag1, at most 2 characters
//       19     3  right_tag1   the same
//       22     6  left_tag3    the old tag3, at most 5 characters
//       28     6  right_tag3   the same
//
// The old tag2 is not carried over. Records are built in one buffer that is
// not cleared between records: each text is written with its terminator
// only, so the bytes behind it hold what an earlier, longer text left there.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSt2HeaderSize = 300;
constexpr std::size_t kAddressRecordV3Size = 34;
constexpr std::size_t kSt2IdentitySize = 40;
constexpr std::size_t kSt2VersionSize = 10;
static_assert(kSt2IdentitySize + kSt2VersionSize + 250 == kSt2HeaderSize);
static_assert(4 * 4 + 3 + 3 + 6 + 6 == kAddressRecordV3Size);

struct AddressRangeV3 {
  std::int32_t left_from;
  std::int32_t left_to;
  std::int32_t right_from;
  std::int32_t right_to;
};

// The record being built; zero at program start and never cleared.
extern unsigned char g_address_record[kAddressRecordV3Size];

// The left and right ranges for an old range; raising an end by one wraps
// in 32-bit two's complement.
AddressRangeV3 split_address_range(std::int32_t first_address, std::int32_t second_address);

// Writes the whole address file from the staging file; a file error ends
// the run through the fatal report (codes 11, 12, 13).
void write_address_file();
