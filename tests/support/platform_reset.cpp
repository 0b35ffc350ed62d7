#include "support/platform_reset.h"

#include "platform/common/binary_file.h"
#include "platform/common/disk_space.h"
#include "platform/common/folder_lock.h"
#include "platform/common/interrupt_cleanup.h"
#include "platform/common/process_end.h"
#include "support/fault_plan.h"

void reset_platform_state() {
  reset_binary_files();
  clear_fault_plan();
  reset_disk_space_override();
  reset_folder_lock();
  reset_interrupt_cleanup();
  reset_process_end_hook();
}
