#include "format/unterminated_fields.h"

#include "format/text_field.h"

namespace {

void note_field(FieldNames& names, std::span<const unsigned char> field, const char* name) {
  if (!has_terminator(field)) {
    names.names[names.count++] = name;
  }
}

}  // namespace

FieldNames unterminated_address_v2_tags(
    std::span<const unsigned char, kAddressRecordV2Size> bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<4, kTag1Size>(), "tag1");
  note_field(names, bytes.subspan<11, kTag2Size>(), "tag2");
  note_field(names, bytes.subspan<14, kTag3Size>(), "tag3");
  return names;
}

FieldNames unterminated_address_v3_tags(
    std::span<const unsigned char, kAddressRecordV3Size> bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<16, kV3Tag1Size>(), "left_tag1");
  note_field(names, bytes.subspan<19, kV3Tag1Size>(), "right_tag1");
  note_field(names, bytes.subspan<22, kV3Tag3Size>(), "left_tag3");
  note_field(names, bytes.subspan<28, kV3Tag3Size>(), "right_tag3");
  return names;
}

FieldNames unterminated_st1_texts(ConstHeaderBytes bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<0, kSt1IdentitySize>(), "identity");
  note_field(names, bytes.subspan<25, kVersionFieldSize>(), "version");
  note_field(names, bytes.subspan<35, kSt1TitleSize>(), "map_title");
  return names;
}

FieldNames unterminated_st23_texts(ConstHeaderBytes bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<0, kSt23IdentitySize>(), "identity");
  note_field(names, bytes.subspan<40, kVersionFieldSize>(), "version");
  return names;
}
