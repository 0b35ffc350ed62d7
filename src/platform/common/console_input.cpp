#include "platform/common/console_input.h"

namespace v2to3::platform {

// Linux's standard input delivers its bytes unchanged.
void prepare_console_input() {}

}  // namespace v2to3::platform
