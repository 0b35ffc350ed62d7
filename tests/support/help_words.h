#pragma once

// A program's help as its words: CLI11 wraps some of its lines, in places
// that change with its version.

#include <string>

// The text with every run of blanks and line breaks as one space.
inline std::string unwrapped(const std::string& text) {
  std::string words;
  for (const char letter : text) {
    const char blank = letter == '\n' ? ' ' : letter;
    if (blank != ' ' || words.empty() || words.back() != ' ') {
      words += blank;
    }
  }
  return words;
}
