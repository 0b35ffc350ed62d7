#include "platform/common/console_input.h"

// Linux's standard input delivers its bytes unchanged.
void prepare_console_input() {}
