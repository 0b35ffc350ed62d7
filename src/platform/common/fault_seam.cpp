/*
 * Holds the one global seam pointer and turns a seam's answer into a failed call's errno.
 */
#include "platform/common/fault_seam.h"

#include <cerrno>

namespace v2to3::platform {

FaultSeam* g_fault_seam = nullptr;

void install_fault_seam(FaultSeam* seam) {
  g_fault_seam = seam;
}

void reset_fault_seam() {
  g_fault_seam = nullptr;
}

bool seam_strikes(FaultSeam* seam, FaultOp op, const char* path) {
  const int error = seam->error_for(op, path);
  // Zero leaves errno untouched.
  if (error == 0) {
    return false;
  }
  errno = error;
  return true;
}

}  // namespace v2to3::platform
