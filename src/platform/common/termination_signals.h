#pragma once

namespace v2to3::platform {

// The signals that end a run, for both programs: SIGINT, SIGTERM, SIGHUP,
// SIGQUIT (Ctrl-\) and SIGPIPE (a reader of the output that went away).
//
// After arm_termination_signals(cleanup), each of them runs cleanup (which
// may use async-signal-safe calls only) and then ends the process by the
// same signal (the default action restored and the signal raised again),
// so the shell still sees 128 + the signal's number. One sigaction per
// signal sets the handler and answers the action it replaced; a signal
// the process was started with ignored (nohup, a background job) gets its
// ignore back at once, and the handler ignores it should it land in
// between.
//
// The Windows build (termination_signals_windows.cpp) arms a console control
// handler instead: Ctrl-C, Ctrl-Break and a closed console window run the
// cleanup and end the process with STATUS_CONTROL_C_EXIT (console_events.h).
// It has no holds, which only stinfo's publication takes.

using TerminationCleanup = void (*)(int signal_number);

// Installs the handler once; a later call only changes the cleanup.
void arm_termination_signals(TerminationCleanup cleanup);

// Holds the signals back (nested holds allowed) over steps that must be
// done whole; a signal that arrives meanwhile acts when the last hold is
// released.
void hold_signals();
void release_signals();

// Ignores SIGXFSZ, so that a write past the file size limit (ulimit -f)
// fails as a write and is reported as one, instead of killing the process.
void ignore_file_size_signal();

// Puts back the actions found when arming, and SIGXFSZ's, and lets go of
// any hold: a new process's state, for tests.
void reset_termination_signals();

}  // namespace v2to3::platform
