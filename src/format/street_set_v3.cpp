#include "format/street_set_v3.h"

#include <algorithm>

#include "format/little_endian.h"
#include "format/text_field.h"

namespace {

// The reserved reals of the segment header.
constexpr std::size_t kSt1ZeroRealsStart = 136;
constexpr std::size_t kSt1ZeroRealsEnd = 168;

}  // namespace

St1Header decode_st1_header(ConstHeaderBytes bytes) {
  St1Header header{};
  read_text_field(bytes.subspan<0, kSt1IdentitySize>(), header.identity);
  read_text_field(bytes.subspan<25, kVersionFieldSize>(), header.version);
  read_text_field(bytes.subspan<35, kSt1TitleSize>(), header.map_title);
  const unsigned char* p = bytes.data();
  header.segment_last_index = read_le32s(p + 124);
  header.P1 = read_le_double(p + 128);
  header.bounds = SegmentBounds{
      .min_x = read_le16s(p + 168),
      .min_y = read_le16s(p + 170),
      .max_x = read_le16s(p + 172),
      .max_y = read_le16s(p + 174),
  };
  return header;
}

void encode_st1_header(const St1Header& header, HeaderBytes bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  write_text_field(bytes.subspan<0, kSt1IdentitySize>(), header.identity);
  write_text_field(bytes.subspan<25, kVersionFieldSize>(), header.version);
  write_text_field(bytes.subspan<35, kSt1TitleSize>(), header.map_title);
  unsigned char* p = bytes.data();
  write_le32s(p + 120, 0);
  write_le32s(p + 124, header.segment_last_index);
  write_le_double(p + 128, header.P1);
  for (std::size_t offset = kSt1ZeroRealsStart; offset < kSt1ZeroRealsEnd; offset += 8) {
    write_le_double(p + offset, 0.0);
  }
  write_le16s(p + 168, header.bounds.min_x);
  write_le16s(p + 170, header.bounds.min_y);
  write_le16s(p + 172, header.bounds.max_x);
  write_le16s(p + 174, header.bounds.max_y);
}

SegmentRecordV3 decode_segment_v3(std::span<const unsigned char, kSegmentRecordV3Size> bytes) {
  const unsigned char* p = bytes.data();
  return SegmentRecordV3{
      .x1 = read_le16s(p + 0),
      .y1 = read_le16s(p + 2),
      .x2 = read_le16s(p + 4),
      .y2 = read_le16s(p + 6),
      .carried_word = read_le16(p + 8),
      .flags = read_le16(p + 12),
  };
}

void encode_segment_v3(const SegmentRecordV3& record,
                       std::span<unsigned char, kSegmentRecordV3Size> bytes) {
  unsigned char* p = bytes.data();
  write_le16s(p + 0, record.x1);
  write_le16s(p + 2, record.y1);
  write_le16s(p + 4, record.x2);
  write_le16s(p + 6, record.y2);
  write_le16(p + 8, record.carried_word);
  write_le16(p + 10, 0);
  write_le16(p + 12, record.flags);
}

St2Header decode_st2_header(ConstHeaderBytes bytes) {
  St2Header header{};
  read_text_field(bytes.subspan<0, kSt23IdentitySize>(), header.identity);
  read_text_field(bytes.subspan<40, kVersionFieldSize>(), header.version);
  return header;
}

void encode_st2_header(const St2Header& header, HeaderBytes bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  write_text_field(bytes.subspan<0, kSt23IdentitySize>(), header.identity);
  write_text_field(bytes.subspan<40, kVersionFieldSize>(), header.version);
}

AddressRecordV3 decode_address_v3(std::span<const unsigned char, kAddressRecordV3Size> bytes) {
  AddressRecordV3 record{};
  const unsigned char* p = bytes.data();
  record.left_from = read_le32s(p + 0);
  record.left_to = read_le32s(p + 4);
  record.right_from = read_le32s(p + 8);
  record.right_to = read_le32s(p + 12);
  read_text_field(bytes.subspan<16, kV3Tag1Size>(), record.left_tag1);
  read_text_field(bytes.subspan<19, kV3Tag1Size>(), record.right_tag1);
  read_text_field(bytes.subspan<22, kV3Tag3Size>(), record.left_tag3);
  read_text_field(bytes.subspan<28, kV3Tag3Size>(), record.right_tag3);
  return record;
}

void encode_address_v3(const AddressRecordV3& record,
                       std::span<unsigned char, kAddressRecordV3Size> bytes) {
  unsigned char* p = bytes.data();
  write_le32s(p + 0, record.left_from);
  write_le32s(p + 4, record.left_to);
  write_le32s(p + 8, record.right_from);
  write_le32s(p + 12, record.right_to);
  write_text_field(bytes.subspan<16, kV3Tag1Size>(), record.left_tag1, FieldFill::kKeep);
  write_text_field(bytes.subspan<19, kV3Tag1Size>(), record.right_tag1, FieldFill::kKeep);
  write_text_field(bytes.subspan<22, kV3Tag3Size>(), record.left_tag3, FieldFill::kKeep);
  write_text_field(bytes.subspan<28, kV3Tag3Size>(), record.right_tag3, FieldFill::kKeep);
}

St3Header decode_st3_header(ConstHeaderBytes bytes) {
  St3Header header{};
  read_text_field(bytes.subspan<0, kSt23IdentitySize>(), header.identity);
  read_text_field(bytes.subspan<40, kVersionFieldSize>(), header.version);
  header.name_last_index = read_le32s(bytes.data() + 50);
  return header;
}

void encode_st3_header(const St3Header& header, HeaderBytes bytes) {
  std::fill(bytes.begin(), bytes.end(), 0);
  write_text_field(bytes.subspan<0, kSt23IdentitySize>(), header.identity);
  write_text_field(bytes.subspan<40, kVersionFieldSize>(), header.version);
  write_le32s(bytes.data() + 50, header.name_last_index);
}
