#pragma once

namespace v2to3::platform {

// The console control handler of the Windows build
// (termination_signals_windows.cpp), by which Ctrl-C, Ctrl-Break and a
// closed console window end a run as SIGINT, SIGTERM and SIGHUP do on Linux:
// the armed cleanup runs, then the process ends with STATUS_CONTROL_C_EXIT,
// the status Windows gives a program that Ctrl-C ended. The system calls the
// handler on a thread of its own; tests call it directly.

// For CTRL_C_EVENT, CTRL_BREAK_EVENT and CTRL_CLOSE_EVENT: runs the cleanup
// and ends the process (no return). Any other event answers false, leaving
// it to the next handler.
bool handle_console_event(unsigned long event);

}  // namespace v2to3::platform
