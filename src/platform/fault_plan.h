#pragma once

// Fault plan of the test build: lets a test make the Nth open, read, write,
// close, delete or name look-up of a named file, or the Nth free-space
// query, fail for
// real, so that failure paths which cannot be provoked from outside (a write
// failing in the middle of a copy) still run. The program itself is built
// without it.

// The operations a fault can strike; kAny counts every one of them. A
// kernel copy call can fail (kKernelCopy, an I/O error) or be refused
// (kKernelCopyRefused, as by a file system that cannot copy).
enum class FaultOp {
  kOpen,
  kRead,
  kWrite,
  kClose,
  kDelete,
  kFreeSpace,
  kKernelCopy,
  kKernelCopyRefused,
  kLookUp,
  kAny,
};

#ifdef V2TO3_TEST_BUILD

struct FaultPlan {
  FaultOp op = FaultOp::kOpen;
  const char* path = nullptr;        // file the fault is for; nullptr for any file
  int nth = 0;                       // 1 for the first such call; 0 disarms the plan
  long kernel_copy_chunk = 0;        // bytes per kernel copy call; 0 for the usual
  bool kernel_copy_refused = false;  // every kernel copy refused from the start
};

void set_fault_plan(const FaultPlan& plan);
void clear_fault_plan();

// Called by the file layer at every operation; true when this one must fail.
bool fault_strikes(FaultOp op, const char* path);

// True once the planned fault has struck.
bool fault_has_struck();

long fault_plan_kernel_copy_chunk();
bool fault_plan_refuses_kernel_copy();

// Called with the path just before every open of the file layer, so a test
// can change the file system at that moment (plant a link where a file is
// about to be created). nullptr removes it.
void set_open_hook(void (*hook)(const char* path));
void run_open_hook(const char* path);

#endif
