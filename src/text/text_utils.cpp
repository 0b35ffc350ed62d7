#include "text/text_utils.h"

#include <cstring>

namespace v2to3::text {

bool is_whitespace(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == ' ' || (u >= '\t' && u <= '\r');
}

void extract_word(const char* source, char* destination, std::int16_t word_number,
                  std::int16_t to_end) {
  const char* p = source;
  while (*p != '\0' && is_whitespace(*p)) {
    ++p;
  }
  for (int skipped = 1; skipped < word_number; ++skipped) {
    while (*p != '\0' && !is_whitespace(*p)) {
      ++p;
    }
    while (*p != '\0' && is_whitespace(*p)) {
      ++p;
    }
  }
  char* out = destination;
  while (*p != '\0' && (to_end != 0 || !is_whitespace(*p))) {
    *out++ = *p++;
  }
  *out = '\0';
}

void replace_char(char* text, char from, char to) {
  // The length is taken once, so replacing with the terminator turns every
  // later occurrence into a terminator too.
  const std::size_t length = std::strlen(text);
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == from) {
      text[i] = to;
    }
  }
}

std::int16_t count_char(const char* text, char c) {
  std::int16_t count = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == c) {
      ++count;
    }
  }
  return count;
}

void remove_spaces(char* text) {
  // Compacting in place keeps the characters in their order and works for a
  // string of any length.
  char* out = text;
  for (const char* p = text; *p != '\0'; ++p) {
    if (!is_whitespace(*p)) {
      *out++ = *p;
    }
  }
  *out = '\0';
}

void to_upper_string(char* text) {
  for (char* p = text; *p != '\0'; ++p) {
    if (*p >= 'a' && *p <= 'z') {
      *p = static_cast<char>(*p - ('a' - 'A'));
    }
  }
}

}  // namespace v2to3::text
