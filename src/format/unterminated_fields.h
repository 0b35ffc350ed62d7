#pragma once

// Which text fields of a record or header hold no zero byte.
//
// A text without its terminator is read one byte short of its field
// (text_field.h), so the decoded record cannot tell it apart from a text
// that fills the field. These checks look at the bytes, at the same offsets
// the decoders use, and name each field whose text runs to its end.

#include <cstddef>
#include <span>

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"

namespace v2to3::format {

// The names of the fields found, in their order; no allocation.
struct FieldNames {
  const char* names[4] = {};
  std::size_t count = 0;

  const char* const* begin() const { return names; }
  const char* const* end() const { return names + count; }
  bool empty() const { return count == 0; }
};

// "tag1", "tag2", "tag3" of an old address record.
FieldNames unterminated_address_v2_tags(std::span<const unsigned char, kAddressRecordV2Size> bytes);

// "left_tag1", "right_tag1", "left_tag3", "right_tag3" of a new one.
FieldNames unterminated_address_v3_tags(std::span<const unsigned char, kAddressRecordV3Size> bytes);

// "identity", "version", "map_title" of the segment file's header.
FieldNames unterminated_st1_texts(ConstHeaderBytes bytes);

// "identity", "version" of the address or street-name file's header; both
// headers place them alike.
FieldNames unterminated_st23_texts(ConstHeaderBytes bytes);

}  // namespace v2to3::format
