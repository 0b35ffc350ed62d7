#include "platform/console_input.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {
bool g_input_binary = false;  // not reset: the mode of standard input stays for the process
}  // namespace

void prepare_console_input() {
  if (!g_input_binary) {
    g_input_binary = true;
    (void)_setmode(_fileno(stdin), _O_BINARY);
  }
}
