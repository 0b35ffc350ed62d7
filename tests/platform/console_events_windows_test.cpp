// Ctrl-C, Ctrl-Break and a closed console window during a run: the staging
// file goes, though it is open, and the run ends with STATUS_CONTROL_C_EXIT.
// The handler is called directly, in a child process (a death test) in the
// test's scratch folder (support/death_test_folder.h). Wine's own Ctrl-C,
// from SIGINT, and a run that waits meanwhile for the folder and then makes
// its staging file under the same name, are driven from outside
// (.ci/windows-checks.sh).

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/common/binary_file.h"
#include "platform/common/console_events.h"
#include "platform/common/interrupt_cleanup.h"
#include "support/death_test_folder.h"
#include "support/scratch_dir.h"

namespace {

using namespace v2to3::platform;

// In the child: a staging file open for writing, the cleanup armed, then
// the event as the system delivers it.
void interrupt_a_staging_copy(DWORD event) {
  BinaryFile* staging = open_binary_file("v2to3.tmp", FileMode::kCreateNew);
  if (staging == nullptr || write_items(staging, "staged", 6, 1) != 1) {
    std::exit(2);
  }
  arm_interrupt_cleanup("v2to3.tmp");
  // On another thread, as the system calls it.
  std::thread([event] { (void)handle_console_event(event); }).detach();
  Sleep(INFINITE);
}

TEST(ConsoleEventsDeathTest, EndTheRunAndRemoveTheOpenStagingFile) {
  const DeathTestFolder dir;
  for (const DWORD event :
       {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}, DWORD{CTRL_CLOSE_EVENT}}) {
    EXPECT_EXIT(interrupt_a_staging_copy(event),
                ::testing::ExitedWithCode(static_cast<int>(STATUS_CONTROL_C_EXIT)), "")
        << "event " << event;
    // Nothing of it is left, under its name or another.
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "event " << event;
  }
}

TEST(ConsoleEventsDeathTest, OtherEventsAreLeftToTheNextHandler) {
  arm_interrupt_cleanup("v2to3.tmp");
  EXPECT_FALSE(handle_console_event(CTRL_LOGOFF_EVENT));
  EXPECT_FALSE(handle_console_event(CTRL_SHUTDOWN_EVENT));
  reset_interrupt_cleanup();
}

}  // namespace
