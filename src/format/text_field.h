#pragma once

// Texts inside fixed-width fields.
//
// Every text of both street file versions is a zero-terminated byte string
// inside a field of fixed width. Bytes behind the terminator carry nothing.
// A field that holds no zero byte is read as its first width - 1 bytes, so
// that a text taken from a field, terminator included, always fits in a
// buffer of the field's width.

#include <cstddef>
#include <span>

namespace v2to3::format {

// Copies the field's text into text, which has room for field.size() bytes:
// up to the first zero byte, at most field.size() - 1 characters.
void read_text_field(std::span<const unsigned char> field, char* text);

// True when the field holds a zero byte, so its text ends inside it.
bool has_terminator(std::span<const unsigned char> field);

// What a written text leaves behind its terminator.
enum class FieldFill {
  kZeros,  // every byte behind the terminator becomes zero
  kKeep,   // only the text and its terminator are written
};

// Writes text into the field, cut to field.size() - 1 characters so that
// its terminator fits.
void write_text_field(std::span<unsigned char> field, const char* text,
                      FieldFill fill = FieldFill::kZeros);

// Copies text into the character field of a decoded record, cut to
// field.size() - 1 characters, with zeros behind its terminator.
void copy_text(std::span<char> field, const char* text);

}  // namespace v2to3::format
