#pragma once

// Letter case of names, ASCII letters only; every other byte stays. The
// file layer matches a typed name to the one file spelt so apart from case,
// and the inspector compares and makes extensions typed in either case on
// systems that once ignored it.

#include <algorithm>
#include <string>
#include <string_view>

namespace v2to3::platform {

constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return ascii_lower(c); });
  return text;
}

inline std::string ascii_upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return ascii_upper(c); });
  return text;
}

// True when a and b are the same apart from the case of ASCII letters.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace v2to3::platform
