#include "format/text_field.h"

#include <algorithm>
#include <cstring>

void read_text_field(std::span<const unsigned char> field, char* text) {
  std::size_t length = 0;
  while (length + 1 < field.size() && field[length] != 0) {
    ++length;
  }
  std::memcpy(text, field.data(), length);
  text[length] = '\0';
}

bool has_terminator(std::span<const unsigned char> field) {
  return std::find(field.begin(), field.end(), 0) != field.end();
}

void write_text_field(std::span<unsigned char> field, const char* text, FieldFill fill) {
  if (field.empty()) {
    return;
  }
  const std::size_t length = std::min(std::strlen(text), field.size() - 1);
  std::memcpy(field.data(), text, length);
  field[length] = 0;
  if (fill == FieldFill::kZeros) {
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), 0);
  }
}

void copy_text(std::span<char> field, const char* text) {
  if (field.empty()) {
    return;
  }
  const std::size_t length = std::min(std::strlen(text), field.size() - 1);
  std::memcpy(field.data(), text, length);
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), '\0');
}
