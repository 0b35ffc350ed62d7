#pragma once

// Letter case of names the inspector compares or makes: extensions of a
// set's files and of the export's parts, typed in either case on systems
// that once ignored it. ASCII letters only; every other byte stays.

#include <algorithm>
#include <string>

inline std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return text;
}

inline std::string ascii_upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}
