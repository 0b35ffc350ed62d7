/*
 * Turns bytes, names and numbers into text for terminals, XML and messages. Texts of the street
 * files go byte by byte through latin1_char_to_utf8, while file names go through decode_utf8 and
 * keep their valid sequences. The two paths differ in what they escape, so a text must take the
 * one made for its source and its destination.
 */
#include "inspector/common/display_text.h"

#include <cstdio>

namespace stinfo::common {

namespace {

void append_latin1(std::string& out, unsigned char byte) {
  out += latin1_char_to_utf8(byte).view();
}

// C0 controls and DEL.
bool is_control(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// Bytes 0x80 to 0x9F, as Latin-1 the C1 controls, which a terminal takes
// for commands (0x9B is CSI) once they reach it as UTF-8.
bool is_c1(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F;
}

void append_escape(std::string& out, unsigned char byte) {
  // Four characters and the terminator, as a byte never needs more than two hexadecimal digits.
  char escape[8];
  (void)std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  out += escape;
}

}  // namespace

std::size_t decode_utf8(std::string_view bytes, char32_t& code_point) {
  if (bytes.empty()) {
    return 0;
  }
  const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  // The smallest value that needs this length. A smaller one is an overlong form: C0 80 decodes to
  // 0, below 0x80, and is refused.
  char32_t least = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    least = 0x10000;
  } else {
    return 0;
  }
  // Keeps the loop below from reading past the end of a sequence cut short.
  if (bytes.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
    // Each continuation byte adds six bits: C3 BC gives 3, then 3 * 64 + 0x3C = 0xFC, which is ü.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  // Set only on success; after a return of 0 the caller's value is unchanged.
  code_point = value;
  return length;
}

Latin1Utf8 latin1_char_to_utf8(unsigned char byte) {
  if (byte < 0x80) {
    return {{static_cast<char>(byte), '\0'}, 1};
  }
  // The top two bits go into the lead byte and the low six into the second: 0xFC becomes C3 BC.
  return {{static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))}, 2};
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    append_latin1(out, static_cast<unsigned char>(c));
  }
  return out;
}

std::string quoted_text(std::string_view bytes) {
  std::string out(1, '"');
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_control(byte) || is_c1(byte)) {
      append_escape(out, byte);
    } else if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else {
      append_latin1(out, byte);
    }
  }
  out += '"';
  return out;
}

std::string display_name(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    char32_t code_point = 0;
    const std::size_t length = decode_utf8(bytes, code_point);
    if (length == 0) {
      append_escape(out, static_cast<unsigned char>(bytes[0]));
      // Only one byte is dropped, so that a valid sequence right after a bad byte is still
      // recognized.
      bytes.remove_prefix(1);
      continue;
    }
    // Judged by code point, not by byte: 0x9B inside a longer character is kept, but U+009B, the
    // bytes C2 9B, is written as \xc2\x9b.
    const bool control = code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
    for (std::size_t i = 0; i < length; ++i) {
      if (control) {
        append_escape(out, static_cast<unsigned char>(bytes[i]));
      } else if (bytes[i] == '\\') {
        // Doubled so that a backslash in the name cannot be mistaken for the start of an escape.
        out += "\\\\";
      } else {
        out += bytes[i];
      }
    }
    bytes.remove_prefix(length);
  }
  return out;
}

std::string hex_word(std::uint16_t value) {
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
        // Tab and line ends are below 0x20 and are replaced too; DEL passes through as it is.
        if (is_control(byte) && byte != 0x7F) {
          out += "\xEF\xBF\xBD";
        } else {
          append_latin1(out, byte);
        }
    }
  }
  return out;
}

std::string real_text(double value) {
  // 17 significant digits identify any double, at the price of longer texts: 0.1 is shown as
  // 0.10000000000000001.
  char text[40];
  (void)std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string bounds_text(const v2to3::format::SegmentBounds& bounds) {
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

const char* file_kind_words(v2to3::platform::FileKind kind) {
  switch (kind) {
    case v2to3::platform::FileKind::kFolder:
      return "a folder";
    case v2to3::platform::FileKind::kDevice:
      return "a device";
    case v2to3::platform::FileKind::kFifo:
      return "a FIFO";
    case v2to3::platform::FileKind::kSocket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

}  // namespace stinfo::common
