// Decoding and encoding of the records of both versions against bytes
// written out by hand, and the two text-field rules every text follows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"
#include "format/text_field.h"
#include "support/expected_bytes.h"

using namespace std::string_literals;

namespace {

using namespace v2to3::format;

// Checks the text-field rules and the record layouts of both formats against bytes put together by
// hand, so that an encoder and a decoder sharing one mistake are still caught. ExpectedBytes
// appends the values in file order; the tests decode those bytes and compare the fields. For the
// new format they also encode and compare the bytes, while the old format is only decoded here.
TEST(TextField, ReadStopsAtTheTerminatorOrOneShortOfTheWidth) {
  const struct {
    std::string field;
    const char* text;
  } cases[] = {
      {"AB\0"s, "AB"},  // fills the field with its terminator
      {"ABC"s, "AB"},   // no terminator: one short of the width
      {"\0BC"s, ""},    // empty, bytes behind carry nothing
      {"A\0C"s, "A"},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> field(c.field.begin(), c.field.end());
    // As wide as the fields, so it holds two characters and a terminator: ABC loses its C.
    char text[3];
    read_text_field(field, text);
    EXPECT_STREQ(text, c.text) << c.field;
    // AB with a terminator and ABC both read as AB; only has_terminator tells the whole text from
    // the cut one.
    EXPECT_EQ(has_terminator(field), c.field.find('\0') != std::string::npos);
  }
}

TEST(TextField, WriteCutsToFitItsTerminatorAndFillsOrKeeps) {
  std::vector<unsigned char> field(6, 'x');
  // Six bytes hold five characters and the terminator, so TOOLONGTEXT becomes TOOLO.
  write_text_field(field, "TOOLONGTEXT");
  EXPECT_EQ(field, (std::vector<unsigned char>{'T', 'O', 'O', 'L', 'O', 0}));
  // Keeping writes A, B and the zero and leaves the L, O and zero of the call before, so these
  // calls depend on their order.
  write_text_field(field, "AB", FieldFill::kKeep);
  EXPECT_EQ(field, (std::vector<unsigned char>{'A', 'B', 0, 'L', 'O', 0}));
  // Without kKeep the rest is filled with zeros, which clears the L and O still in the field.
  write_text_field(field, "C");
  EXPECT_EQ(field, (std::vector<unsigned char>{'C', 0, 0, 0, 0, 0}));
}

TEST(StreetFileV2, LayoutOffsetsFollowTheCounts) {
  const V2Layout empty = v2_layout(0, 0);
  EXPECT_EQ(empty.segment_count, 100);
  EXPECT_EQ(empty.name_count, 102);
  EXPECT_EQ(empty.title_block, 104);
  EXPECT_EQ(empty.address_area, 304);
  // A segment takes 12 bytes and a name 30, so 4001 and 1501 of them take 48012 and 45030. The
  // address area then starts at 304 + 93042 = 93346, 100 bytes after the parameter block.
  const V2Layout full = v2_layout(4001, 1501);
  EXPECT_EQ(full.name_table, 104 + 12 * 4001);
  EXPECT_EQ(full.parameter_block, 204 + 12 * 4001 + 30 * 1501);
  EXPECT_EQ(full.address_area, 304 + 12 * 4001 + 30 * 1501);
}

TEST(StreetFileV2, SegmentAndAddressRecordsDecodeFieldByField) {
  ExpectedBytes segment;
  segment.i16(10).i16(-5).i16(20).i16(-40).i16(0xBEEF).i16(0x0A0F);
  // The span's extent is fixed, so the built bytes must be exactly 12: six 16-bit words, with both
  // x values before both y values.
  const SegmentRecordV2 s = decode_segment_v2(std::span<const unsigned char, 12>(segment.bytes));
  EXPECT_EQ(s.x1, 10);
  EXPECT_EQ(s.x2, -5);
  EXPECT_EQ(s.y1, 20);
  EXPECT_EQ(s.y2, -40);
  // The word must be read unsigned; as a signed 16-bit value 0xBEEF would come out as -16657.
  EXPECT_EQ(s.carried_word, 0xBEEF);
  EXPECT_EQ(s.attributes, 0x0A0F);

  ExpectedBytes address;
  // 4 + 3 + 4 + 3 + 6 bytes make the 20. XYZ and LONGER fill their fields without a zero byte, so
  // each loses its last character.
  address.i32(-7).raw("NW\0"s).i32(0x01020304).raw("XYZ"s).raw("LONGER"s);
  const AddressRecordV2 a = decode_address_v2(std::span<const unsigned char, 20>(address.bytes));
  EXPECT_EQ(a.first_address, -7);
  EXPECT_STREQ(a.tag1, "NW");
  EXPECT_EQ(a.second_address, 0x01020304);  // at the odd offset 7
  EXPECT_STREQ(a.tag2, "XY");
  EXPECT_STREQ(a.tag3, "LONGE");
}

TEST(StreetSetV3, HeadersDecodeWhatTheyEncode) {
  ExpectedBytes st1;
  st1.text("STREET FILE1", 25).text("V3.0", 10).text("Title", 85);
  // The texts take 120 bytes, the two indexes 8, the five reals 40, the bounds 8 and the zeros
  // 124: 300 together.
  st1.i32(0).i32(-1).real(-0.0).real(0).real(0).real(0).real(0);
  st1.i16(-3).i16(7).i16(12).i16(40).zeros(124);
  const St1Header h1 = decode_st1_header(ConstHeaderBytes(st1.bytes));
  EXPECT_STREQ(h1.identity, "STREET FILE1");
  EXPECT_STREQ(h1.version, "V3.0");
  EXPECT_STREQ(h1.map_title, "Title");
  EXPECT_EQ(h1.segment_last_index, -1);
  // -0.0 equals 0.0 in a comparison, so only the sign bit shows that P1 kept its exact value.
  EXPECT_TRUE(std::signbit(h1.P1));
  EXPECT_EQ(h1.bounds.min_x, -3);
  EXPECT_EQ(h1.bounds.max_y, 40);
  // Starts uninitialised and is used again for the next two headers, so the encoder itself must
  // write the zeros after the fields.
  unsigned char again[300];
  encode_st1_header(h1, again);
  EXPECT_EQ(Bytes(again, again + 300), st1.bytes);

  ExpectedBytes st3;
  st3.text("STREET FILE3", 40).text("V3.0", 10).i32(1500).zeros(246);
  const St3Header h3 = decode_st3_header(ConstHeaderBytes(st3.bytes));
  EXPECT_STREQ(h3.identity, "STREET FILE3");
  EXPECT_EQ(h3.name_last_index, 1500);
  encode_st3_header(h3, again);
  EXPECT_EQ(Bytes(again, again + 300), st3.bytes);

  ExpectedBytes st2;
  st2.text("STREET FILE2", 40).text("V3.0", 10).zeros(250);
  const St2Header h2 = decode_st2_header(ConstHeaderBytes(st2.bytes));
  EXPECT_STREQ(h2.version, "V3.0");
  encode_st2_header(h2, again);
  EXPECT_EQ(Bytes(again, again + 300), st2.bytes);
}

TEST(StreetSetV3, RecordsRegroupTheEndPointsAndKeepStaleTagBytes) {
  ExpectedBytes segment;
  // The new record pairs x1 with y1 and x2 with y2; read in the old order, the 20 would be taken
  // as x2.
  segment.i16(10).i16(20).i16(5).i16(40).i16(0x1111).i16(0).i16(0x033B);
  const SegmentRecordV3 s = decode_segment_v3(std::span<const unsigned char, 14>(segment.bytes));
  EXPECT_EQ(s.y1, 20);
  EXPECT_EQ(s.x2, 5);
  EXPECT_EQ(s.flags, 0x033B);
  unsigned char bytes[34];
  encode_segment_v3(s, std::span<unsigned char, 14>(bytes, 14));
  EXPECT_EQ(Bytes(bytes, bytes + 14), segment.bytes);

  AddressRecordV3 r{101, 198, 102, 199, "N", "N", "AVE", "AVE"};
  // Marks every byte, so the comparison shows which ones the encoder leaves alone.
  std::fill(std::begin(bytes), std::end(bytes), 'x');
  encode_address_v3(r, bytes);
  ExpectedBytes expected;
  expected.i32(101).i32(198).i32(102).i32(199);
  // Each tag is written up to its terminator and the x bytes behind it stay, so the target's
  // former content shows in the record.
  expected.raw("N\0x"s).raw("N\0x"s).raw("AVE\0xx"s).raw("AVE\0xx"s);
  EXPECT_EQ(Bytes(bytes, bytes + 34), expected.bytes);
  const AddressRecordV3 back = decode_address_v3(bytes);
  EXPECT_EQ(back.right_to, 199);
  EXPECT_STREQ(back.left_tag3, "AVE");
  EXPECT_STREQ(back.right_tag1, "N");
}

}  // namespace
