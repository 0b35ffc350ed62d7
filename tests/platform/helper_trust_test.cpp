// The trust in the export helper's file when its judgement cannot be made:
// a look-up that fails never passes for one that found nothing wrong.

#include "platform/process/helper_trust.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/fault_plan.h"
#include "support/scratch_dir.h"

namespace {

using namespace v2to3::platform;
namespace fs = std::filesystem;

// Each look-up of the judgement failed in turn (the program's and its
// folder's, as links and as what they lead to, and where the program
// really lies): the helper is not trusted, the path named is the
// program's or its folder's, and the failure is said as such, not as a
// fault found in them.
TEST(HelperTrust, EachFailedLookUpLeavesTheHelperUntrusted) {
  const ScratchDir dir;
  const std::string program = fs::canonical(dir.path()).string() + "/helper";
  write_text_file(program, "#!/bin/sh\n");
  fs::permissions(program, fs::perms::owner_all);
  const std::string top = fs::path(program).parent_path().string();
  ASSERT_TRUE(helper_trust(program, top).trusted);
  int nth = 1;
  for (; nth < 20; ++nth) {
    set_fault_plan({.op = FaultOp::kLookUp, .nth = nth});
    const HelperTrust trust = helper_trust(program, top);
    const bool struck = fault_has_struck();
    clear_fault_plan();
    if (!struck) {
      EXPECT_TRUE(trust.trusted);
      break;
    }
    EXPECT_FALSE(trust.trusted) << "look-up " << nth;
    EXPECT_TRUE(trust.path == program || trust.path == top) << trust.path;
    EXPECT_EQ(trust.error, EIO) << "look-up " << nth;
  }
  EXPECT_EQ(nth, 6);  // lstat and stat of both, then the resolution of the program
}

}  // namespace
