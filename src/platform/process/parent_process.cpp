/*
 * Lets a helper follow its parent's death through prctl.
 */
#include "platform/process/parent_process.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace v2to3::platform {

void end_with_parent() {
  (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool parent_is(long pid) {
  // An orphan is adopted by another process, so getppid() then stops matching.
  return static_cast<long>(::getppid()) == pid;
}

long this_process() {
  return static_cast<long>(::getpid());
}

}  // namespace v2to3::platform
