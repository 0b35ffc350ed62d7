#pragma once

// The ready seam of the tests: fails the Nth operation of one kind (or of
// any kind) on one file (or on any), with an errno of its choosing, as a
// failing system call would.

#include <cerrno>

#include "platform/common/fault_seam.h"

struct FaultPlan {
  v2to3::platform::FaultOp op = v2to3::platform::FaultOp::kOpen;
  // File the fault is for: the whole path, or its last component; nullptr
  // for any file.
  const char* path = nullptr;
  int nth = 0;                       // 1 for the first such call; 0 disarms the plan
  int error = EIO;                   // errno of the failed call
  long kernel_copy_chunk = 0;        // bytes per kernel copy call; 0 for the usual
  bool kernel_copy_refused = false;  // every kernel copy refused from the start
  // Called with the path just before every open of the buffered file layer
  // (plant a link where a file is about to be created); nullptr for none.
  void (*open_hook)(const char* path) = nullptr;
};

// Installs the plan as the fault seam, its count at zero.
void set_fault_plan(const FaultPlan& plan);

// Removes the plan and its seam, as in a new process.
void clear_fault_plan();

// True once the planned fault has struck.
bool fault_has_struck();
