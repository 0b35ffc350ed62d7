#pragma once

// Console of the translator: line input from standard input and text output
// to standard output. Nothing is ever written to standard error. On Windows
// standard output stays in the C library's text mode, so every line feed
// written reaches it as carriage return and line feed, as the DOS
// program's did; standard input is read in binary (console_input.h).

#include <cstddef>

namespace v2to3::platform {

// Writes the text as it stands; a "%" in it is no format.
void console_print(const char* text);

// A progress line: written as it stands, then standard output is flushed,
// so a terminal or a pipe shows it while the step it announces runs.
void console_print_progress(const char* text);

// Formatted output, printf style.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One typed line: standard output is flushed first, so a prompt is visible.
// The line is read up to its line feed, which is not stored, nor is a
// carriage return in front of it (or at the end of the input). Lines of any
// length are consumed whole; the field keeps the first capacity - 1
// characters and the terminator.
struct LineRead {
  bool got_line = false;   // false at end of input before any character
  std::size_t length = 0;  // characters of the whole line
};

LineRead console_read_line(char* field, std::size_t capacity);

// Flushes standard output.
void console_flush();

}  // namespace v2to3::platform
