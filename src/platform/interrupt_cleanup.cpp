#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstddef>

namespace {

// SIGPIPE: the reader of the output went away, and the run cannot go on
// reporting; SIGQUIT: Ctrl-\ at the terminal.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Read by the handler; a plain pointer set once before any handler runs.
const char* volatile g_cleanup_path = nullptr;
volatile sig_atomic_t g_armed = 0;

// The actions found when arming: written by the very call that sets the
// handler, so the handler can tell a signal that was ignored at start; kept
// for the tests to put back.
struct sigaction g_previous[kSignalCount] = {};

// True when the process was started with the signal ignored.
bool ignored_at_start(int signal_number) {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal_number) {
      return g_previous[i].sa_handler == SIG_IGN;
    }
  }
  return false;
}

// SIGXFSZ's action before it was ignored, for the tests to put back.
struct sigaction g_previous_file_size = {};
bool g_file_size_ignored = false;

// Only async-signal-safe calls: unlink, sigaction, raise.
void on_interrupt(int signal_number) {
  // Landed between setting this handler over an ignored signal and putting
  // the ignore back: ignored, as the user asked.
  if (ignored_at_start(signal_number)) {
    return;
  }
  const char* path = g_cleanup_path;
  if (path != nullptr) {
    (void)::unlink(path);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  (void)::sigaction(signal_number, &default_action, nullptr);
  // Blocked while this handler runs: delivered, with its default action,
  // as soon as the handler returns.
  (void)::raise(signal_number);
}

}  // namespace

void arm_interrupt_cleanup(const char* path) {
  g_cleanup_path = path;
  if (g_armed != 0) {
    return;
  }
  g_armed = 1;
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (const int other : kSignals) {
    sigaddset(&action.sa_mask, other);
  }
  // One call per signal sets the handler and answers the action it
  // replaced; a signal that was ignored gets its ignore back at once (and
  // the handler ignores it should it land in between).
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction& previous = g_previous[i];
    if (::sigaction(kSignals[i], &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      (void)::sigaction(kSignals[i], &previous, nullptr);
    }
  }
}

void ignore_file_size_signal() {
  if (g_file_size_ignored) {
    return;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  g_file_size_ignored = ::sigaction(SIGXFSZ, &ignore, &g_previous_file_size) == 0;
}

void reset_interrupt_cleanup() {
  if (g_file_size_ignored) {
    (void)::sigaction(SIGXFSZ, &g_previous_file_size, nullptr);
  }
  g_file_size_ignored = false;
  g_cleanup_path = nullptr;
  if (g_armed != 0) {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      (void)::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
  }
  g_armed = 0;
}
