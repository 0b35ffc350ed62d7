/*
 * Checks the pure rules that turn version 2 records into version 3 ones, mostly through tables of
 * inputs and expected results. Attributes become flags, and a separate predicate must accept
 * whatever flags that mapping yields. Address conversion is checked last, against the results of
 * the range split and with its tags on both sides.
 */
#include "format/conversion_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using namespace v2to3::format;

// The low four bits pick the new kind, bits 8-11 move to bits 4-7, and 0x0300 is set throughout.
// So 0x0302 gives kind 11 and subkind 3, 0x033B; 0xF0F0 shows that the other bits are dropped.
TEST(SegmentFlags, KindIsMappedAndSubkindCarried) {
  const struct {
    std::uint16_t attributes;
    std::uint16_t flags;
  } cases[] = {
      {0x0000, 0x0301}, {0x0001, 0x0303}, {0x0002, 0x030B}, {0x0003, 0x030C}, {0x000F, 0x030C},
      {0x0302, 0x033B}, {0xF0F0, 0x0301}, {0x0A0F, 0x03AC}, {0xFFFF, 0x03FC},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flags_from_attributes(c.attributes), c.flags) << std::hex << c.attributes;
  }
}

TEST(NormalizeBox, SwapsOnlyWhatIsReversed) {
  std::int16_t min_x = 5, min_y = 1, max_x = 2, max_y = 1;
  normalize_box(min_x, min_y, max_x, max_y);
  EXPECT_EQ(min_x, 2);
  EXPECT_EQ(max_x, 5);
  EXPECT_EQ(min_y, 1);
  EXPECT_EQ(max_y, 1);
}

// The lower end goes up by one when the ends differ, whichever comes first, and the right side is
// the left plus one. A left side of 0, 0 keeps the right at zero, even when it came from -1, 0.
TEST(SplitAddressRange, LeftGetsTheRangeRightTheRangePlusOne) {
  const struct {
    std::int32_t a, b;
    AddressRangeV3 expected;
  } cases[] = {
      {100, 198, {101, 198, 102, 199}},
      {198, 100, {198, 101, 199, 102}},
      {150, 150, {150, 150, 151, 151}},
      {0, 0, {0, 0, 0, 0}},
      {-1, 0, {0, 0, 0, 0}},
      {0, 5, {1, 5, 2, 6}},
      {INT_MAX, INT_MAX, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},  // wraps, no overflow
      {INT_MAX - 1, INT_MAX, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
  };
  for (const auto& c : cases) {
    const AddressRangeV3 r = split_address_range(c.a, c.b);
    EXPECT_EQ(r.left_from, c.expected.left_from) << c.a << ".." << c.b;
    EXPECT_EQ(r.left_to, c.expected.left_to) << c.a << ".." << c.b;
    EXPECT_EQ(r.right_from, c.expected.right_from) << c.a << ".." << c.b;
    EXPECT_EQ(r.right_to, c.expected.right_to) << c.a << ".." << c.b;
  }
}

TEST(FlagsFromSomeAttributes, OnlyWhatAnOldKindCanGive) {
  const struct {
    std::uint16_t flags;
    bool possible;
  } cases[] = {
      {0x0301, true},  {0x0303, true},  {0x030B, true},
      {0x03FC, true},  {0x0300, false},  // kind 0 is no mapped kind
      {0x0302, false},                   // nor is 2
      {0x0201, false},                   // bits 8-9 must both be set
      {0x0701, false},                   // bits 10-15 clear
      {0x8301, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flags_from_some_attributes(c.flags), c.possible) << std::hex << c.flags;
  }
  // Steps through 0x0000, 0x0101 up to 0xFFFF, pairing each old kind with the equal subkind. The
  // counter must be wider than 16 bits, or it would wrap and never end.
  for (unsigned attributes = 0; attributes <= 0xFFFF; attributes += 0x0101) {
    EXPECT_TRUE(
        flags_from_some_attributes(flags_from_attributes(static_cast<std::uint16_t>(attributes))));
  }
}

TEST(CleanTag, WhitespaceGoesAndNothingBecomesADot) {
  const struct {
    const char* stored;
    const char* cleaned;
  } cases[] = {{"  ", "."}, {" N ", "N"}, {"N W", "NW"}, {"", "."}, {"\t\r", "."}, {"AVE", "AVE"}};
  for (const auto& c : cases) {
    // Cleaned in place, so an empty tag needs room to grow to a dot and its terminator.
    char tag[8];
    std::strcpy(tag, c.stored);
    clean_tag(tag);
    EXPECT_STREQ(tag, c.cleaned) << c.stored;
  }
}

TEST(ConvertAddress, SplitsTheRangeAndCarriesTag1AndTag3) {
  const AddressRecordV2 old{100, "N", 198, "X", "ST"};
  const AddressRecordV3 r = convert_address(old);
  EXPECT_EQ(r.left_from, 101);
  EXPECT_EQ(r.left_to, 198);
  EXPECT_EQ(r.right_from, 102);
  EXPECT_EQ(r.right_to, 199);
  EXPECT_STREQ(r.left_tag1, "N");
  EXPECT_STREQ(r.right_tag1, "N");
  EXPECT_STREQ(r.left_tag3, "ST");
  EXPECT_STREQ(r.right_tag3, "ST");
}

}  // namespace
