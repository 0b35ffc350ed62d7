#pragma once

// An interrupted run leaves no staging file behind.
//
// After arm_interrupt_cleanup(path), SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// SIGPIPE (a reader of the output that went away) delete the file at path
// and then end the process by the same signal (the default action restored
// and the signal raised again), so the shell still sees 128 + the signal's
// number. Nothing is printed. A signal that the process was started with
// ignored (nohup, a background job) stays ignored.

// path must stay valid for the rest of the process.
void arm_interrupt_cleanup(const char* path);

// Ignores SIGXFSZ, so that a write past the file size limit (ulimit -f)
// fails as a write and is reported as one, instead of killing the process
// with a partial staging file left behind and the console text lost.
void ignore_file_size_signal();

// Puts back the actions found when arming, and SIGXFSZ's.
void reset_interrupt_cleanup();
