#pragma once

// Small in-place operations on zero-terminated byte strings.
//
// Characters are compared as unsigned bytes. Whitespace is exactly tab, line
// feed, vertical tab, form feed, carriage return and space; no character
// from 128 up is whitespace or a letter. Nothing here allocates or fails.

#include <cstdint>

namespace v2to3::text {

// Writes word number word_number (1 for the first; 0 or less counts as 1) of
// source into destination, which must be at least as long as source. Words
// are runs of non-whitespace; leading whitespace is skipped. With to_end not
// 0 the copy runs from that word to the end of the source, whitespace
// included. A source with fewer words yields the empty string.
void extract_word(const char* source, char* destination, std::int16_t word_number,
                  std::int16_t to_end);

// Every character equal to from becomes to. Replacing with '\0' cuts the
// string before the first occurrence.
void replace_char(char* text, char from, char to);

// Number of characters equal to c before the terminator.
std::int16_t count_char(const char* text, char c);

// Deletes every whitespace character.
void remove_spaces(char* text);

// Turns a to z into A to Z; every other character stays.
void to_upper_string(char* text);

bool is_whitespace(char c);

}  // namespace v2to3::text
