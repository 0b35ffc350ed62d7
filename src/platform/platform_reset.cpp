/*
 * Calls the resets of six platform modules in turn, so that one test's leftover state does not
 * reach the next.
 */
#include "platform/platform_reset.h"

#include "platform/binary_file.h"
#include "platform/disk_space.h"
#include "platform/fault_plan.h"
#include "platform/folder_lock.h"
#include "platform/interrupt_cleanup.h"
#include "platform/process_end.h"

void reset_platform_state() {
  reset_binary_files();
  clear_fault_plan();
  reset_disk_space_override();
  reset_folder_lock();
  reset_interrupt_cleanup();
  reset_process_end_hook();
}
