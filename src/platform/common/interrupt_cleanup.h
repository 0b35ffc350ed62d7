#pragma once

// An interrupted run leaves no staging file behind.
//
// After arm_interrupt_cleanup(path), the signals that end a run
// (termination_signals.h) delete the file at path and then end the process
// by the same signal. Nothing is printed.

#include "platform/common/termination_signals.h"

namespace v2to3::platform {

// path must stay valid for the rest of the process.
void arm_interrupt_cleanup(const char* path);

// Puts back the actions found when arming, and SIGXFSZ's
// (reset_termination_signals).
void reset_interrupt_cleanup();

}  // namespace v2to3::platform
