/*
 * Converts bytes and numbers to text for display and for XML. Texts are walked one byte at a time
 * as Latin-1, each function first handling the bytes that are special to its output and passing
 * the rest to append_latin1. No state is kept between calls.
 */
#include "inspector/display_text.h"

#include <cstdio>

namespace {

void append_latin1(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
    return;
  }
  // A byte from 0x80 up becomes two: the top two bits go into the lead byte, the low six into the
  // second, so 0xE9 gives C3 A9.
  out += static_cast<char>(0xC0 | (byte >> 6));
  out += static_cast<char>(0x80 | (byte & 0x3F));
}

bool is_control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    append_latin1(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string printable_text(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control(byte)) {
      char escape[8];
      (void)std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    } else if (byte == '\\') {
      // Doubling keeps a backslash of the text apart from one that starts an escape.
      out += "\\\\";
    } else {
      append_latin1(out, byte);
    }
  }
  return out;
}

std::string quoted_text(std::string_view bytes) {
  std::string out(1, '"');
  out += printable_text(bytes);
  out += '"';
  return out;
}

std::string hex_word(std::uint16_t value) {
  // Six characters and the terminating null fit, since a 16-bit value has at most four hex digits;
  // 10 shows as 0x000a.
  char text[8];
  (void)std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

std::string xml_text(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // DEL falls through to append_latin1, as XML 1.0 permits it; the bytes below 0x20 each
        // become U+FFFD.
        if (is_control(byte) && byte != 0x7F) {
          out += "\xEF\xBF\xBD";
        } else {
          append_latin1(out, byte);
        }
    }
  }
  return out;
}

// Seventeen significant digits let a reader parse the same finite double back.
std::string real_text(double value) {
  char text[40];
  (void)std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string bounds_text(const SegmentBounds& bounds) {
  std::string text(1, '(');
  text += std::to_string(bounds.min_x);
  text += ", ";
  text += std::to_string(bounds.min_y);
  text += ") to (";
  text += std::to_string(bounds.max_x);
  text += ", ";
  text += std::to_string(bounds.max_y);
  text += ')';
  return text;
}
