#pragma once

// An interrupted run leaves no staging file behind.
//
// After arm_interrupt_cleanup(path), SIGINT, SIGTERM and SIGHUP delete the
// file at path and then end the process by the same signal (the default
// action restored and the signal raised again), so the shell still sees
// 128 + the signal's number. Nothing is printed. A signal that the process
// was started with ignored (nohup, a background job) stays ignored.

// path must stay valid for the rest of the process.
void arm_interrupt_cleanup(const char* path);

#ifdef V2TO3_TEST_BUILD
// Puts back the actions found when arming.
void reset_interrupt_cleanup();
#endif
