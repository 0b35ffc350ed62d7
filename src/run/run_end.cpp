#include "run/run_end.h"

#include "platform/common/binary_file.h"
#include "platform/common/console.h"
#include "platform/common/folder_lock.h"
#include "platform/common/interrupt_cleanup.h"
#include "platform/common/process_end.h"

namespace v2to3::run {

namespace {

bool g_folder_taken = false;

void say_waiting() {
  platform::console_print("\nWaiting for another conversion in this folder to finish...");
  platform::console_flush();
}

}  // namespace

void take_staging_folder() {
  if (g_folder_taken) {
    return;
  }
  g_folder_taken = true;
  // Where the file system refuses the lock the run goes on without it; it
  // then cannot know whose staging file an interrupt would delete.
  if (platform::lock_current_folder(say_waiting) == platform::FolderLock::kHeld) {
    platform::arm_interrupt_cleanup(kStagingFileName);
  }
}

void remove_staging_file() {
  take_staging_folder();
  if (!platform::delete_file(kStagingFileName)) {
    (void)platform::delete_file(kStagingFileName);
  }
}

void end_run(int status) {
  remove_staging_file();
  platform::end_process(status);
}

void end_run_saying(const char* last_text, int status) {
  take_staging_folder();
  platform::console_print(last_text);
  end_run(status);
}

void reset_run_end() {
  g_folder_taken = false;
}

}  // namespace v2to3::run
