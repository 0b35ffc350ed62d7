// Each text field without a zero byte is named, at the decoders' offsets.

#include "format/unterminated_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_bytes.h"

using namespace std::string_literals;

namespace {

using namespace v2to3::format;

// Builds records and headers in which some text fields are filled to their last byte, and checks
// that the functions return the names of exactly those fields, in file order. The lists are copied
// into vectors of strings here so that they compare by content and length.
std::vector<std::string> names(const FieldNames& list) {
  return {list.begin(), list.end()};
}

TEST(UnterminatedFields, OldAddressTags) {
  ExpectedBytes e;
  // ABC fills its 3 bytes and EFGHIJ its 6, while D leaves room for a zero, so tag1 and tag3 are
  // named and tag2 is not.
  e.i32(1).raw("ABC"s).i32(2).raw("D\0\0"s).raw("EFGHIJ"s);
  const auto record = std::span<const unsigned char, 20>(e.bytes.data(), 20);
  EXPECT_EQ(names(unterminated_address_v2_tags(record)),
            (std::vector<std::string>{"tag1", "tag3"}));
}

TEST(UnterminatedFields, NewAddressTags) {
  ExpectedBytes e;
  // After four 4-byte addresses come the left and right tag 1, then the left and right tag 3: 16 +
  // 3 + 3 + 6 + 6 = 34 bytes.
  e.i32(1).i32(2).i32(3).i32(4).raw("A\0\0"s).raw("BCD"s).raw("EFGHIJ"s).raw("K\0\0\0\0\0"s);
  const auto record = std::span<const unsigned char, 34>(e.bytes.data(), 34);
  EXPECT_EQ(names(unterminated_address_v3_tags(record)),
            (std::vector<std::string>{"right_tag1", "left_tag3"}));
}

TEST(UnterminatedFields, HeaderTexts) {
  ExpectedBytes st1;
  // The identity's 12 characters leave zeros in its 25 bytes, so only the two filled fields are
  // named.
  st1.text("STREET FILE1", 25).raw(std::string(10, 'V')).raw(std::string(85, 'T')).zeros(180);
  EXPECT_EQ(
      names(unterminated_st1_texts(std::span<const unsigned char, 300>(st1.bytes.data(), 300))),
      (std::vector<std::string>{"version", "map_title"}));
  ExpectedBytes st2;
  st2.raw(std::string(40, 'S')).text("V3.0", 10).zeros(250);
  EXPECT_EQ(
      names(unterminated_st23_texts(std::span<const unsigned char, 300>(st2.bytes.data(), 300))),
      (std::vector<std::string>{"identity"}));
}

}  // namespace
