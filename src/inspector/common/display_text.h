#pragma once

// The texts of the street files are bytes. Every output shows them as
// UTF-8 with each byte 128-255 taken as the Latin-1 character of the same
// number, so no byte is lost and the bytes can be recovered.

#include <cstdint>
#include <string>
#include <string_view>

#include "format/street_set_v3.h"
#include "platform/common/file_kind.h"

namespace stinfo::common {

// One byte as its Latin-1 character, in UTF-8: one byte below 128, else two.
struct Latin1Utf8 {
  char bytes[2];
  std::size_t length;

  std::string_view view() const { return {bytes, length}; }
};
Latin1Utf8 latin1_char_to_utf8(unsigned char byte);

// Every byte as its Latin-1 character, in UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

// The UTF-8 sequence at the start of bytes: its length, 1 to 4, and its
// code point. 0 when bytes is empty or does not start with valid UTF-8: a
// continuation byte, a sequence cut short, an overlong form, a surrogate
// (U+D800 to U+DFFF) or a value beyond U+10FFFF. The one decoder of UTF-8.
std::size_t decode_utf8(std::string_view bytes, char32_t& code_point);

// For a terminal, in double quotes: as latin1_to_utf8, with each control
// byte (C0, DEL, and 0x80 to 0x9F, which a terminal would take for C1
// controls) written as \xNN, a backslash as \\ and a quote as \", so that
// what is shown is unambiguous, nothing of the file can command the
// terminal, an empty text or a trailing blank shows and the text ends
// where its quotes say.
std::string quoted_text(std::string_view bytes);

// A file name for a terminal. Names are the system's bytes, as a rule
// UTF-8: they are kept as they are (so ü and € show), except that the
// bytes of a control code point (C0, DEL, C1) and every byte that is not
// valid UTF-8 are written as \xNN, and a backslash as \\.
std::string display_name(std::string_view bytes);

// What a file of this kind is, for a message: "a folder", "a device", "a
// FIFO", "a socket", or else "not a regular file".
const char* file_kind_words(v2to3::platform::FileKind kind);

// "0x" and four hexadecimal digits.
std::string hex_word(std::uint16_t value);

// For XML character data and attribute values: as latin1_to_utf8, with
// & < > " escaped and each control character, which XML 1.0 cannot hold,
// shown as U+FFFD.
std::string xml_text(std::string_view bytes);

// A real with all the digits that bring it back bit for bit.
std::string real_text(double value);

// "(min_x, min_y) to (max_x, max_y)".
std::string bounds_text(const v2to3::format::SegmentBounds& bounds);

}  // namespace stinfo::common
