#include "platform/common/console_input.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace v2to3::platform {

// Set before every line read, not once: a stream reopened on standard
// input (freopen) starts in text mode again.
void prepare_console_input() {
  (void)_setmode(_fileno(stdin), _O_BINARY);
}

}  // namespace v2to3::platform
