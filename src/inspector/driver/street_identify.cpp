#include "inspector/driver/street_identify.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"
#include "text/text_utils.h"

namespace {

// The text of a field at offset, when its terminator lies inside it.
std::optional<std::string> terminated_text(std::span<const unsigned char> bytes, std::size_t offset,
                                           std::size_t width) {
  if (bytes.size() < offset + width) {
    return std::nullopt;
  }
  const auto field = bytes.subspan(offset, width);
  const auto end = std::find(field.begin(), field.end(), 0);
  if (end == field.end()) {
    return std::nullopt;
  }
  return std::string(field.begin(), end);
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// "1.0", "2.0", "3.5": a digit, a point, a digit, after prefix.
bool looks_like_version(const std::string& word, const char* prefix) {
  const std::size_t at = std::strlen(prefix);
  return word.size() == at + 3 && word.compare(0, at, prefix) == 0 && digit(word[at]) &&
         word[at + 1] == '.' && digit(word[at + 2]);
}

// The header text is printable: words apart by blanks, a line end at most.
bool printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 ? byte != 0x7F : c == ' ' || c == '\r' || c == '\n';
  });
}

bool is_old_header(std::span<const unsigned char> bytes) {
  const std::optional<std::string> text = terminated_text(bytes, 0, kTextBlockSize);
  if (!text || !printable(*text)) {
    return false;
  }
  char word[kTextBlockSize + 1] = {};
  extract_word(text->c_str(), word, 1, 0);
  if (std::strcmp(word, kV2FirstWord) != 0) {
    return false;
  }
  extract_word(text->c_str(), word, 4, 0);
  return looks_like_version(word, "");
}

// A member of a set of any version "Vd.d": the loader says which it is not.
bool is_set_member(std::span<const unsigned char> bytes) {
  if (bytes.size() < kV3HeaderSize) {
    return false;
  }
  const auto st1 = terminated_text(bytes, 0, kSt1IdentitySize);
  const auto st1_version = terminated_text(bytes, kSt1IdentitySize, kVersionFieldSize);
  if (st1 && *st1 == kSt1Identity && st1_version && looks_like_version(*st1_version, "V")) {
    return true;
  }
  const auto st23 = terminated_text(bytes, 0, kSt23IdentitySize);
  const auto version = terminated_text(bytes, kSt23IdentitySize, kVersionFieldSize);
  return st23 && (*st23 == kSt2Identity || *st23 == kSt3Identity) && version &&
         looks_like_version(*version, "V");
}

}  // namespace

StreetFileKind identify_street_bytes(std::span<const unsigned char> first_bytes) {
  if (is_set_member(first_bytes)) {
    return StreetFileKind::kSetMember;
  }
  return is_old_header(first_bytes) ? StreetFileKind::kOldFile : StreetFileKind::kNone;
}
