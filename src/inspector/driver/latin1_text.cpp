#include "inspector/driver/latin1_text.h"

#include <string>

namespace {

// The code point of the UTF-8 sequence at i and its length; length 0 for
// bytes that are not UTF-8 (a stray continuation, a cut or overlong
// sequence).
unsigned decode_at(const std::string& text, std::size_t i, std::size_t& length) {
  const auto c = static_cast<unsigned char>(text[i]);
  length = c < 0x80             ? 1
           : (c & 0xE0) == 0xC0 ? 2
           : (c & 0xF0) == 0xE0 ? 3
           : (c & 0xF8) == 0xF0 ? 4
                                : 0;
  if (length == 0 || i + length > text.size()) {
    length = 0;
    return 0;
  }
  constexpr unsigned kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  unsigned code = c & kLeadMask[length];
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      length = 0;
      return 0;
    }
    code = (code << 6) | (next & 0x3Fu);
  }
  if (code < kSmallest[length] || code > 0x10FFFF) {
    length = 0;
  }
  return code;
}

// At least four upper-case hexadecimal digits, as U+ numbers are written.
std::string hex_digits(unsigned code) {
  std::string digits;
  for (; code != 0 || digits.size() < 4; code >>= 4) {
    digits.insert(digits.begin(), "0123456789ABCDEF"[code & 0xFu]);
  }
  return digits;
}

}  // namespace

std::optional<std::string> utf8_to_latin1(const std::string& utf8, std::string& why) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 0;
    const unsigned code = decode_at(utf8, i, length);
    if (length == 0) {
      why = "bytes that are not UTF-8";
      return std::nullopt;
    }
    if (code > 0xFF) {
      why = "the character U+" + hex_digits(code) + ", outside Latin-1";
      return std::nullopt;
    }
    latin1 += static_cast<char>(code);
    i += length;
  }
  return latin1;
}
