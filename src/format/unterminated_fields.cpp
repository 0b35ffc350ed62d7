/*
 * Lists the text fields that lack a terminator by running each field's raw bytes through one
 * helper that appends to a FieldNames. The bytes must be given as read from the file, since a
 * decoded text always ends in a zero.
 */
#include "format/unterminated_fields.h"

#include "format/text_field.h"

namespace v2to3::format {

namespace {

// Appends without a bounds check: FieldNames holds four names, so one list may make at most four
// calls. The name is kept as a pointer, so it must outlive the list, as string literals do.
void note_field(FieldNames& names, std::span<const unsigned char> field, const char* name) {
  if (!has_terminator(field)) {
    names.names[names.count++] = name;
  }
}

}  // namespace

FieldNames unterminated_address_v2_tags(
    std::span<const unsigned char, kAddressRecordV2Size> bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<kAddressV2Tag1At, kTag1Size>(), "tag1");
  note_field(names, bytes.subspan<kAddressV2Tag2At, kTag2Size>(), "tag2");
  note_field(names, bytes.subspan<kAddressV2Tag3At, kTag3Size>(), "tag3");
  return names;
}

FieldNames unterminated_address_v3_tags(
    std::span<const unsigned char, kAddressRecordV3Size> bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<kAddressV3LeftTag1At, kV3Tag1Size>(), "left_tag1");
  note_field(names, bytes.subspan<kAddressV3RightTag1At, kV3Tag1Size>(), "right_tag1");
  note_field(names, bytes.subspan<kAddressV3LeftTag3At, kV3Tag3Size>(), "left_tag3");
  // Takes the fourth and last slot of FieldNames when all four tags run on; another field here
  // needs a larger array.
  note_field(names, bytes.subspan<kAddressV3RightTag3At, kV3Tag3Size>(), "right_tag3");
  return names;
}

FieldNames unterminated_st1_texts(ConstHeaderBytes bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<kSt1IdentityAt, kSt1IdentitySize>(), "identity");
  note_field(names, bytes.subspan<kSt1VersionAt, kVersionFieldSize>(), "version");
  note_field(names, bytes.subspan<kSt1TitleAt, kSt1TitleSize>(), "map_title");
  return names;
}

FieldNames unterminated_st23_texts(ConstHeaderBytes bytes) {
  FieldNames names;
  note_field(names, bytes.subspan<kSt23IdentityAt, kSt23IdentitySize>(), "identity");
  note_field(names, bytes.subspan<kSt23VersionAt, kVersionFieldSize>(), "version");
  return names;
}

}  // namespace v2to3::format
