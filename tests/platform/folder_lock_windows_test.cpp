// One conversion per folder on Windows: a second process in a folder this
// one holds says it waits; a folder nobody holds, or whose holder ended
// without giving it up, is taken at once. The second process is a death
// test's child, in the test's scratch folder (support/death_test_folder.h).

#include <gtest/gtest.h>

#include <cstdlib>
#include "platform/common/folder_lock.h"
#include "support/death_test_folder.h"

namespace {

using namespace v2to3::platform;

constexpr int kWouldWait = 7;
constexpr int kTookIt = 8;

[[noreturn]] void say_it_would_wait() {
  std::_Exit(kWouldWait);
}

[[noreturn]] void take_the_folder() {
  std::_Exit(lock_current_folder(say_it_would_wait) == FolderLock::kHeld ? kTookIt : 1);
}

class FolderLockDeathTest : public ::testing::Test {
 protected:
  void TearDown() override { reset_folder_lock(); }

  DeathTestFolder dir_;
};

TEST_F(FolderLockDeathTest, AHeldFolderMakesAnotherRunWait) {
  if (!::testing::internal::InDeathTestChild()) {
    ASSERT_EQ(lock_current_folder([] { FAIL() << "nobody held the folder"; }), FolderLock::kHeld);
  }
  EXPECT_EXIT(take_the_folder(), ::testing::ExitedWithCode(kWouldWait), "");
  reset_folder_lock();
  EXPECT_EXIT(take_the_folder(), ::testing::ExitedWithCode(kTookIt), "");
}

TEST_F(FolderLockDeathTest, AFolderItsHolderLeftIsTakenAtOnce) {
  // The child takes the folder and ends without giving it up.
  EXPECT_EXIT(take_the_folder(), ::testing::ExitedWithCode(kTookIt), "");
  EXPECT_EQ(lock_current_folder([] { ADD_FAILURE() << "waited for an ended run"; }),
            FolderLock::kHeld);
}

}  // namespace
