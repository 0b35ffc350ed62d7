#pragma once

// Fault plan of the test build: lets a test make the Nth open, read, write or
// close of a named file fail for real, so that failure paths which cannot be
// provoked from outside (a write failing in the middle of a copy) still run.
// The program itself is built without it.

// The operations of the file layer a fault can strike.
enum class FaultOp { kOpen, kRead, kWrite, kClose };

#ifdef V2TO3_TEST_BUILD

struct FaultPlan {
  FaultOp op = FaultOp::kOpen;
  const char* path = nullptr;  // file the fault is for; nullptr for any file
  int nth = 0;                 // 1 for the first such call; 0 disarms the plan
};

void set_fault_plan(const FaultPlan& plan);
void clear_fault_plan();

// Called by the file layer at every operation; true when this one must fail.
bool fault_strikes(FaultOp op, const char* path);

#endif
