/*
 * Installs one handler for the signals that end a run; it calls the registered cleanup, then
 * raises the signal again with its default action. Arming saves the replaced actions in
 * g_previous, which the handler consults and the reset puts back. Holds work on the signal mask
 * instead and are counted, so they nest.
 */
#include "platform/common/termination_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstddef>

namespace v2to3::platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

volatile sig_atomic_t g_armed = 0;
TerminationCleanup volatile g_cleanup = nullptr;

// The actions found when arming: written by the very call that sets the
// handler, so the handler can tell a signal that was ignored at start.
struct sigaction g_previous[kSignalCount] = {};

struct sigaction g_previous_file_size = {};
bool g_file_size_ignored = false;

int g_hold_depth = 0;
sigset_t g_held_mask;  // not reset: the mask found when the outermost hold began

sigset_t signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) {
    sigaddset(&set, s);
  }
  return set;
}

bool ignored_at_start(int signal_number) {
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal_number) {
      return g_previous[i].sa_handler == SIG_IGN;
    }
  }
  return false;
}

void on_signal(int signal_number) {
  if (ignored_at_start(signal_number)) {
    return;
  }
  const TerminationCleanup cleanup = g_cleanup;
  if (cleanup != nullptr) {
    cleanup(signal_number);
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

void arm_termination_signals(TerminationCleanup cleanup) {
  // Set before the handlers are installed, so even the first signal finds its cleanup.
  g_cleanup = cleanup;
  // A second pass would save on_signal itself in g_previous, losing the actions to put back.
  if (g_armed != 0) {
    return;
  }
  g_armed = 1;
  struct sigaction action {};
  action.sa_handler = on_signal;
  // Blocks the whole set while the handler runs, so another of these signals cannot interrupt the
  // cleanup.
  action.sa_mask = signal_set();
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction& previous = g_previous[i];
    if (::sigaction(kSignals[i], &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      (void)::sigaction(kSignals[i], &previous, nullptr);
    }
  }
}

void hold_signals() {
  // Only the outermost hold saves the mask; an inner one would save the blocked set, and the last
  // release would leave the signals blocked.
  if (g_hold_depth++ == 0) {
    const sigset_t set = signal_set();
    (void)::sigprocmask(SIG_BLOCK, &set, &g_held_mask);
  }
}

void release_signals() {
  if (g_hold_depth > 0 && --g_hold_depth == 0) {
    (void)::sigprocmask(SIG_SETMASK, &g_held_mask, nullptr);
  }
}

void ignore_file_size_signal() {
  if (g_file_size_ignored) {
    return;
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Stays false on failure, so the reset does not install an action that was never saved.
  g_file_size_ignored = ::sigaction(SIGXFSZ, &ignore, &g_previous_file_size) == 0;
}

void reset_termination_signals() {
  if (g_hold_depth > 0) {
    // One release then ends holds of any depth: 3 becomes 1, then 0, and the mask is restored.
    g_hold_depth = 1;
    release_signals();
  }
  if (g_file_size_ignored) {
    (void)::sigaction(SIGXFSZ, &g_previous_file_size, nullptr);
  }
  g_file_size_ignored = false;
  g_cleanup = nullptr;
  if (g_armed != 0) {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      (void)::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
  }
  g_armed = 0;
}

}  // namespace v2to3::platform
