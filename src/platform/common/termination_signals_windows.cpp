#include "platform/common/termination_signals.h"

#include <windows.h>

#include "platform/common/console_events.h"

namespace v2to3::platform {

// Windows has no signals: Ctrl-C, Ctrl-Break and a closed console window
// reach a console program as console control events (console_events.h).
// A program started with Ctrl-C ignored (a process group of its own) is
// never called for it, as a signal ignored at start stays ignored on Linux.
// The holds of the signals serve stinfo's publication alone, which the
// Windows build has not.

namespace {

bool g_armed = false;
TerminationCleanup volatile g_cleanup = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
  return handle_console_event(event) ? TRUE : FALSE;
}

}  // namespace

bool handle_console_event(unsigned long event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return false;
  }
  const TerminationCleanup cleanup = g_cleanup;
  if (cleanup != nullptr) {
    cleanup(static_cast<int>(event));
  }
  // Not ExitProcess: the main thread may hold the C library's locks, which
  // the end of the process would wait for. Nothing is flushed, as nothing is
  // on Linux when a signal ends the process.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return true;
}

void arm_termination_signals(TerminationCleanup cleanup) {
  g_cleanup = cleanup;
  if (g_armed) {
    return;
  }
  g_armed = SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
}

// A write past a size limit fails as a write on Windows; there is no
// signal to ignore.
void ignore_file_size_signal() {}

void reset_termination_signals() {
  g_cleanup = nullptr;
  if (g_armed) {
    SetConsoleCtrlHandler(on_console_event, FALSE);
  }
  g_armed = false;
}

}  // namespace v2to3::platform
