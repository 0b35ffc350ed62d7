/*
 * Translates between the raw bytes of the old street file and plain records, and computes where
 * each part of the file lies. v2_layout gives the offsets once the counts are known, and each
 * decoder takes a span of exactly its record's size, so picking the right bytes is up to the
 * caller.
 */
#include "format/street_file_v2.h"

#include "format/little_endian.h"
#include "format/text_field.h"

namespace v2to3::format {

// Each offset builds on the one before, so the order of these lines matters. With 2 segments and 1
// name, the name count is at 126, the name table at 128, the title at 158, the parameters at 258
// and the addresses at 358.
V2Layout v2_layout(std::int64_t segments, std::int64_t names) {
  V2Layout layout{};
  layout.segment_count = static_cast<std::int64_t>(kTextBlockSize);
  layout.segment_table = layout.segment_count + static_cast<std::int64_t>(kCountFieldSize);
  layout.name_count =
      layout.segment_table + segments * static_cast<std::int64_t>(kSegmentRecordV2Size);
  layout.name_table = layout.name_count + static_cast<std::int64_t>(kCountFieldSize);
  layout.title_block = layout.name_table + names * static_cast<std::int64_t>(kNameRecordSize);
  layout.parameter_block = layout.title_block + static_cast<std::int64_t>(kTextBlockSize);
  layout.address_area = layout.parameter_block + static_cast<std::int64_t>(kTextBlockSize);
  return layout;
}

void decode_text_block(TextBlockBytes bytes, char (&text)[kTextBlockSize]) {
  read_text_field(bytes, text);
}

// The value is signed so that an empty table, stored as FF FF, reads as -1. The count is one more
// than the result.
std::int16_t decode_last_index(std::span<const unsigned char, kCountFieldSize> bytes) {
  return read_le16s(bytes.data());
}

void encode_last_index(std::int16_t last_index, std::span<unsigned char, kCountFieldSize> bytes) {
  write_le16s(bytes.data(), last_index);
}

SegmentRecordV2 decode_segment_v2(std::span<const unsigned char, kSegmentRecordV2Size> bytes) {
  const unsigned char* p = bytes.data();
  return SegmentRecordV2{
      .x1 = read_le16s(p + kSegmentV2X1At),
      .x2 = read_le16s(p + kSegmentV2X2At),
      .y1 = read_le16s(p + kSegmentV2Y1At),
      .y2 = read_le16s(p + kSegmentV2Y2At),
      .carried_word = read_le16(p + kSegmentV2CarriedWordAt),
      .attributes = read_le16(p + kSegmentV2AttributesAt),
  };
}

NameRecord decode_name_record(std::span<const unsigned char, kNameRecordSize> bytes) {
  NameRecord record{};
  read_text_field(bytes, record.name);
  return record;
}

void encode_name_record(const NameRecord& record, std::span<unsigned char, kNameRecordSize> bytes) {
  write_text_field(bytes, record.name);
}

// Tags are cut at their terminators but keep their spaces, so they need clean_address_tags before
// convert_address.
AddressRecordV2 decode_address_v2(std::span<const unsigned char, kAddressRecordV2Size> bytes) {
  AddressRecordV2 record{};
  record.first_address = read_le32s(bytes.data() + kAddressV2FirstAddressAt);
  read_text_field(bytes.subspan<kAddressV2Tag1At, kTag1Size>(), record.tag1);
  record.second_address = read_le32s(bytes.data() + kAddressV2SecondAddressAt);
  read_text_field(bytes.subspan<kAddressV2Tag2At, kTag2Size>(), record.tag2);
  read_text_field(bytes.subspan<kAddressV2Tag3At, kTag3Size>(), record.tag3);
  return record;
}

}  // namespace v2to3::format
