/*
 * Runs the orderly shutdown that comes before an early exit, and puts the same state back for a
 * fresh start.
 */
#include "platform/process_end.h"

#include <cstdlib>

#include "platform/binary_file.h"
#include "platform/console.h"
#include "platform/disk_space.h"
#include "platform/fault_plan.h"
#include "platform/folder_lock.h"
#include "platform/interrupt_cleanup.h"

namespace {

ProcessEndHook g_process_end_hook = nullptr;

}  // namespace

void end_process(int status) {
  close_all_binary_files();
  console_flush();
  // Output is already flushed here. A hook that throws leaves by the exception; one that returns
  // falls through to exit.
  if (g_process_end_hook != nullptr) {
    g_process_end_hook(status);
  }
  std::exit(status);
}

void set_process_end_hook(ProcessEndHook hook) {
  g_process_end_hook = hook;
}

void reset_platform_state() {
  reset_binary_files();
  clear_fault_plan();
  reset_disk_space_override();
  reset_folder_lock();
  reset_interrupt_cleanup();
  g_process_end_hook = nullptr;
}
