#pragma once

namespace v2to3::platform {

// Standard input as the console's line reader (console.h) takes it: the
// bytes as sent, one platform each. Linux never changes them; the Windows C
// library reads standard input in text mode, which would stop at a Ctrl-Z
// and read "x\r\r\n" as "x", so there it is switched to binary, and the
// reader's own rule drops a carriage return before the line feed.

// Makes standard input deliver its bytes unchanged; called before every
// line read.
void prepare_console_input();

}  // namespace v2to3::platform
