#include "inspector/driver/street_identify.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"
#include "format/text_field.h"
#include "text/text_utils.h"

namespace {

// The text of a field at offset, or empty when the bytes end before it.
std::string field_text(std::span<const unsigned char> bytes, std::size_t offset,
                       std::size_t width) {
  if (bytes.size() < offset + width) {
    return {};
  }
  char text[kSt23IdentitySize + 1] = {};
  read_text_field(bytes.subspan(offset, width), text);
  return text;
}

// "1.0", "2.0", "3.5": digits, a point, digits.
bool looks_like_version(const char* word) {
  const char* point = std::strchr(word, '.');
  if (point == nullptr || point == word || point[1] == '\0') {
    return false;
  }
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return std::all_of(word, point, digit) && std::all_of(point + 1, word + std::strlen(word), digit);
}

bool is_old_header(std::span<const unsigned char> bytes) {
  if (bytes.size() < std::strlen(kV2FirstWord)) {
    return false;
  }
  char text[kTextBlockSize + 1] = {};
  read_text_field(bytes.first(std::min(bytes.size(), kTextBlockSize)), text);
  char word[kTextBlockSize + 1] = {};
  extract_word(text, word, 1, 0);
  if (std::strcmp(word, kV2FirstWord) != 0) {
    return false;
  }
  extract_word(text, word, 4, 0);
  return looks_like_version(word);
}

}  // namespace

StreetFileKind identify_street_bytes(std::span<const unsigned char> first_bytes) {
  if (field_text(first_bytes, 0, kSt1IdentitySize) == kSt1Identity &&
      field_text(first_bytes, kSt1IdentitySize, kVersionFieldSize) == kV3VersionText) {
    return StreetFileKind::kSetMember;
  }
  const std::string identity = field_text(first_bytes, 0, kSt23IdentitySize);
  if ((identity == kSt2Identity || identity == kSt3Identity) &&
      field_text(first_bytes, kSt23IdentitySize, kVersionFieldSize) == kV3VersionText) {
    return StreetFileKind::kSetMember;
  }
  return is_old_header(first_bytes) ? StreetFileKind::kOldFile : StreetFileKind::kNone;
}
