#include "platform/common/console.h"

#include <cstdarg>
#include <cstdio>

#include "platform/common/console_input.h"

namespace v2to3::platform {

// Console output is not checked: a closed or full standard output cannot be
// reported anywhere, and the conversion's files are what matters.
void console_print(const char* text) {
  (void)std::fputs(text, stdout);
}

void console_print_progress(const char* text) {
  console_print(text);
  console_flush();
}

void console_printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

void console_flush() {
  (void)std::fflush(stdout);
}

LineRead console_read_line(char* field, std::size_t capacity) {
  console_flush();
  prepare_console_input();
  LineRead result;
  std::size_t stored = 0;
  bool pending_cr = false;  // a carriage return not yet known to be the line's end
  auto keep = [&](char c) {
    if (stored + 1 < capacity) {
      field[stored++] = c;
    }
    ++result.length;
  };
  for (;;) {
    const int c = std::getchar();
    if (c == EOF) {
      break;
    }
    result.got_line = true;
    if (c == '\n') {
      break;
    }
    if (pending_cr) {
      keep('\r');
      pending_cr = false;
    }
    if (c == '\r') {
      pending_cr = true;
    } else {
      keep(static_cast<char>(c));
    }
  }
  if (result.got_line && capacity > 0) {
    field[stored] = '\0';
  }
  return result;
}

}  // namespace v2to3::platform
