/*
 * Checks the fault plan, by which a test makes one chosen operation fail, and the hook that
 * replaces the end of the process. A test sets a plan, fault_strikes is asked at each operation
 * whether this is the one to fail, and fault_has_struck tells afterwards whether it came to that.
 * The plan and its count are state shared between these calls, so their order decides the result.
 */
#include "support/fault_plan.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/common/fault_seam.h"
#include "platform/common/process_end.h"
#include "support/conversion_state.h"
#include "support/platform_reset.h"

namespace {

using namespace v2to3::platform;

using FaultPlanTest = ConversionTest;

TEST_F(FaultPlanTest, NoSeamFailsNothing) {
  errno = 0;
  EXPECT_FALSE(fault_strikes(FaultOp::kRename, "out.svg"));
  EXPECT_EQ(errno, 0);
}

TEST_F(FaultPlanTest, TheNthOperationOfItsKindOnItsFileFailsWithItsErrno) {
  struct Case {
    const char* pattern;
    const char* path;
    bool counted;  // the path is the plan's file
  };
  // A plan's bare file name matches the whole last part of a path: "map.svg" fits "dir/map.svg"
  // but not "xmap.svg". A null pattern fits any path, even a null one.
  const Case cases[] = {
      {"map.svg", "map.svg", true},       {"map.svg", "dir/map.svg", true},
      {"map.svg", "/a/b/map.svg", true},  {"map.svg", "xmap.svg", false},
      {"map.svg", "dir/xmap.svg", false}, {"map.svg", nullptr, false},
      {"dir/map.svg", "map.svg", false},  {nullptr, "anything", true},
      {nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    // Setting a plan also starts its count afresh and forgets the last strike, which lets the
    // cases follow each other.
    set_fault_plan({.op = FaultOp::kFsync, .path = c.pattern, .nth = 2, .error = ENOSPC});
    EXPECT_FALSE(fault_strikes(FaultOp::kFsync, c.path));
    // If this write were counted, it would be the second operation and strike here instead of at
    // the next fsync.
    EXPECT_FALSE(fault_strikes(FaultOp::kWrite, c.path));  // another kind
    errno = 0;
    EXPECT_EQ(fault_strikes(FaultOp::kFsync, c.path), c.counted)
        << (c.pattern != nullptr ? c.pattern : "any") << " "
        << (c.path != nullptr ? c.path : "none");
    EXPECT_EQ(errno, c.counted ? ENOSPC : 0);
    EXPECT_EQ(fault_has_struck(), c.counted);
    EXPECT_FALSE(fault_strikes(FaultOp::kFsync, c.path));  // once only
  }
}

TEST_F(FaultPlanTest, AnyCountsEveryKindButARefusedKernelCopy) {
  set_fault_plan({.op = FaultOp::kAny, .nth = 3});
  EXPECT_FALSE(fault_strikes(FaultOp::kCreate, "a"));
  EXPECT_FALSE(fault_strikes(FaultOp::kKernelCopyRefused, "a"));
  EXPECT_FALSE(fault_strikes(FaultOp::kLink, "b"));
  errno = 0;
  // The third that counts: create, link, folder read. The refused copy between them is passed
  // over.
  EXPECT_TRUE(fault_strikes(FaultOp::kFolderRead, nullptr));
  EXPECT_EQ(errno, EIO);  // the plan's usual error
  clear_fault_plan();
  EXPECT_FALSE(fault_strikes(FaultOp::kAny, nullptr));
  EXPECT_FALSE(fault_has_struck());
}

TEST(ProcessEndTest, WithoutAHookTheProcessEndsWithTheStatus) {
  reset_platform_state();  // as the program starts: no hook
  // EXPECT_EXIT runs the call in a child process, so the test program itself goes on.
  EXPECT_EXIT(end_process(3), ::testing::ExitedWithCode(3), "");
}

TEST_F(FaultPlanTest, TheTestsHookTurnsTheProcessEndIntoAnException) {
  const PhaseOutcome outcome = run_phase([] { end_process(7); });
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 7);
}

}  // namespace
