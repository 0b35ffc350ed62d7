#include "platform/common/interrupt_cleanup.h"

#include <cerrno>

#include "platform/common/system_calls.h"

namespace v2to3::platform {

namespace {

// Read by the handler; a plain pointer set once before any handler runs.
const char* volatile g_cleanup_path = nullptr;

// Only async-signal-safe calls: unlink, and the fault seam's question,
// which a seam answers without allocating or locking (fault_seam.h).
void remove_staging_file(int /*signal_number*/) {
  const int saved_errno = errno;
  const char* path = g_cleanup_path;
  if (path != nullptr) {
    (void)sys::unlink(path);
  }
  errno = saved_errno;
}

}  // namespace

void arm_interrupt_cleanup(const char* path) {
  g_cleanup_path = path;
  arm_termination_signals(remove_staging_file);
}

void reset_interrupt_cleanup() {
  g_cleanup_path = nullptr;
  reset_termination_signals();
}

}  // namespace v2to3::platform
