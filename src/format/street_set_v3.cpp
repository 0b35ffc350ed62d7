/*
 * Turns the headers and records of the three-file street set into structs and back, with each
 * field's offset taken from the shared constants. The spans have fixed sizes, so a text field that
 * would run past its header or record does not compile. Header encoders clear the whole buffer
 * before placing fields; record encoders do not. Decoders check nothing and drop the reserved
 * bytes, so a caller that cares about those passes the raw bytes to nonzero_bytes.
 */
#include "format/street_set_v3.h"

#include <algorithm>

#include "format/little_endian.h"
#include "format/text_field.h"

namespace v2to3::format {

namespace {

// The end of the reserved reals of the segment header.
constexpr std::size_t kSt1ZeroRealsEnd = kSt1MinXAt;

}  // namespace

St1Header decode_st1_header(ConstHeaderBytes bytes) {
  St1Header header{};
  read_text_field(bytes.subspan<kSt1IdentityAt, kSt1IdentitySize>(), header.identity);
  read_text_field(bytes.subspan<kSt1VersionAt, kVersionFieldSize>(), header.version);
  read_text_field(bytes.subspan<kSt1TitleAt, kSt1TitleSize>(), header.map_title);
  const unsigned char* p = bytes.data();
  // Taken as stored, with no range check: the segment count is this plus one, so it must be
  // checked before it sizes a table.
  header.segment_last_index = read_le32s(p + kSt1SegmentLastIndexAt);
  header.P1 = read_le_double(p + kSt1P1At);
  header.bounds = SegmentBounds{
      .min_x = read_le16s(p + kSt1MinXAt),
      .min_y = read_le16s(p + kSt1MinYAt),
      .max_x = read_le16s(p + kSt1MaxXAt),
      .max_y = read_le16s(p + kSt1MaxYAt),
  };
  return header;
}

void encode_st1_header(const St1Header& header, HeaderBytes bytes) {
  // Must come before the fields: it zeroes the tail from byte 176 on, which nothing below writes,
  // and whatever the buffer held before.
  std::fill(bytes.begin(), bytes.end(), 0);
  write_text_field(bytes.subspan<kSt1IdentityAt, kSt1IdentitySize>(), header.identity);
  write_text_field(bytes.subspan<kSt1VersionAt, kVersionFieldSize>(), header.version);
  write_text_field(bytes.subspan<kSt1TitleAt, kSt1TitleSize>(), header.map_title);
  unsigned char* p = bytes.data();
  write_le32s(p + kSt1ReservedAt, 0);
  write_le32s(p + kSt1SegmentLastIndexAt, header.segment_last_index);
  write_le_double(p + kSt1P1At, header.P1);
  // Runs over offsets 136, 144, 152 and 160 and stops at 168, where the bounds begin. A double 0.0
  // is eight zero bytes, so nonzero_bytes finds nothing in this run.
  for (std::size_t offset = kSt1ZeroRealsAt; offset < kSt1ZeroRealsEnd; offset += 8) {
    write_le_double(p + offset, 0.0);
  }
  write_le16s(p + kSt1MinXAt, header.bounds.min_x);
  write_le16s(p + kSt1MinYAt, header.bounds.min_y);
  write_le16s(p + kSt1MaxXAt, header.bounds.max_x);
  write_le16s(p + kSt1MaxYAt, header.bounds.max_y);
}

// The word at offset 10 is not decoded, so decoding and encoding again turns whatever it held into
// 0.
SegmentRecordV3 decode_segment_v3(std::span<const unsigned char, kSegmentRecordV3Size> bytes) {
  const unsigned char* p = bytes.data();
  return SegmentRecordV3{
      .x1 = read_le16s(p + kSegmentV3X1At),
      .y1 = read_le16s(p + kSegmentV3Y1At),
      .x2 = read_le16s(p + kSegmentV3X2At),
      .y2 = read_le16s(p + kSegmentV3Y2At),
      .carried_word = read_le16(p + kSegmentV3CarriedWordAt),
      .flags = read_le16(p + kSegmentV3FlagsAt),
  };
}

// The seven writes cover all 14 bytes, so the buffer needs no clearing first.
void encode_segment_v3(const SegmentRecordV3& record,
                       std::span<unsigned char, kSegmentRecordV3Size> bytes) {
  unsigned char* p = bytes.data();
  write_le16s(p + kSegmentV3X1At, record.x1);
  write_le16s(p + kSegmentV3Y1At, record.y1);
  write_le16s(p + kSegmentV3X2At, record.x2);
  write_le16s(p + kSegmentV3Y2At, record.y2);
  write_le16(p + kSegmentV3CarriedWordAt, record.carried_word);
  write_le16(p + kSegmentV3ReservedAt, 0);
  write_le16(p + kSegmentV3FlagsAt, record.flags);
}

// Unlike the other two headers, this one gives no last index, so the number of address records
// cannot be learned from it.
St2Header decode_st2_header(ConstHeaderBytes bytes) {
  St2Header header{};
  read_text_field(bytes.subspan<kSt23IdentityAt, kSt23IdentitySize>(), header.identity);
  read_text_field(bytes.subspan<kSt23VersionAt, kVersionFieldSize>(), header.version);
  return header;
}

void encode_st2_header(const St2Header& header, HeaderBytes bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  write_text_field(bytes.subspan<kSt23IdentityAt, kSt23IdentitySize>(), header.identity);
  write_text_field(bytes.subspan<kSt23VersionAt, kVersionFieldSize>(), header.version);
}

AddressRecordV3 decode_address_v3(std::span<const unsigned char, kAddressRecordV3Size> bytes) {
  AddressRecordV3 record{};
  const unsigned char* p = bytes.data();
  record.left_from = read_le32s(p + kAddressV3LeftFromAt);
  record.left_to = read_le32s(p + kAddressV3LeftToAt);
  record.right_from = read_le32s(p + kAddressV3RightFromAt);
  record.right_to = read_le32s(p + kAddressV3RightToAt);
  read_text_field(bytes.subspan<kAddressV3LeftTag1At, kV3Tag1Size>(), record.left_tag1);
  read_text_field(bytes.subspan<kAddressV3RightTag1At, kV3Tag1Size>(), record.right_tag1);
  read_text_field(bytes.subspan<kAddressV3LeftTag3At, kV3Tag3Size>(), record.left_tag3);
  read_text_field(bytes.subspan<kAddressV3RightTag3At, kV3Tag3Size>(), record.right_tag3);
  return record;
}

// With kKeep, a one-letter tag1 writes two of its three bytes and leaves the third as the buffer
// had it. A caller that wants repeatable output must fill the buffer first.
void encode_address_v3(const AddressRecordV3& record,
                       std::span<unsigned char, kAddressRecordV3Size> bytes) {
  unsigned char* p = bytes.data();
  write_le32s(p + kAddressV3LeftFromAt, record.left_from);
  write_le32s(p + kAddressV3LeftToAt, record.left_to);
  write_le32s(p + kAddressV3RightFromAt, record.right_from);
  write_le32s(p + kAddressV3RightToAt, record.right_to);
  write_text_field(bytes.subspan<kAddressV3LeftTag1At, kV3Tag1Size>(), record.left_tag1,
                   FieldFill::kKeep);
  write_text_field(bytes.subspan<kAddressV3RightTag1At, kV3Tag1Size>(), record.right_tag1,
                   FieldFill::kKeep);
  write_text_field(bytes.subspan<kAddressV3LeftTag3At, kV3Tag3Size>(), record.left_tag3,
                   FieldFill::kKeep);
  write_text_field(bytes.subspan<kAddressV3RightTag3At, kV3Tag3Size>(), record.right_tag3,
                   FieldFill::kKeep);
}

St3Header decode_st3_header(ConstHeaderBytes bytes) {
  St3Header header{};
  read_text_field(bytes.subspan<kSt23IdentityAt, kSt23IdentitySize>(), header.identity);
  read_text_field(bytes.subspan<kSt23VersionAt, kVersionFieldSize>(), header.version);
  header.name_last_index = read_le32s(bytes.data() + kSt3NameLastIndexAt);
  return header;
}

void encode_st3_header(const St3Header& header, HeaderBytes bytes) {
  // Leaves bytes 54 to 299 zero; the last index then goes in at 50, right behind the version
  // field.
  std::fill(bytes.begin(), bytes.end(), 0);
  write_text_field(bytes.subspan<kSt23IdentityAt, kSt23IdentitySize>(), header.identity);
  write_text_field(bytes.subspan<kSt23VersionAt, kVersionFieldSize>(), header.version);
  write_le32s(bytes.data() + kSt3NameLastIndexAt, header.name_last_index);
}

// Each run must lie inside bytes, as the index is not checked. The result's first means something
// only when count is above 0, since 0 is also its default.
NonZeroBytes nonzero_bytes(std::span<const unsigned char> bytes, std::span<const ZeroRun> runs) {
  NonZeroBytes found;
  for (const ZeroRun& run : runs) {
    for (std::size_t offset = run.at; offset < run.at + run.size; ++offset) {
      // The post-increment sets first on the first hit only: with bytes 177 and 180 non-zero, 177
      // finds count 0 and is kept, while 180 finds count 1 and just raises it to 2.
      if (bytes[offset] != 0 && found.count++ == 0) {
        found.first = offset;
      }
    }
  }
  return found;
}

}  // namespace v2to3::format
