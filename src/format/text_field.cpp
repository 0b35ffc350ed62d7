#include "format/text_field.h"

#include <algorithm>
#include <cstring>

namespace v2to3::format {

namespace {

// Writes text into a field of bytes or of characters, cut so that its
// terminator fits, and zeros behind it when asked.
template <typename Unit>
void put_text(std::span<Unit> field, const char* text, FieldFill fill) {
  if (field.empty()) {
    return;
  }
  const std::size_t length = std::min(std::strlen(text), field.size() - 1);
  std::memcpy(field.data(), text, length);
  field[length] = Unit{0};
  if (fill == FieldFill::kZeros) {
    std::fill(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(), Unit{0});
  }
}

}  // namespace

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
  put_text(field, text, fill);
}

void copy_text(std::span<char> field, const char* text) {
  put_text(field, text, FieldFill::kZeros);
}

}  // namespace v2to3::format
