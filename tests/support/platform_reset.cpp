/*
 * Returns each platform facility to its starting state by calling that facility's own reset.
 */
#include "support/platform_reset.h"

#include "platform/common/binary_file.h"
#include "platform/common/disk_space.h"
#include "platform/common/folder_lock.h"
#include "platform/common/interrupt_cleanup.h"
#include "platform/common/process_end.h"
#include "support/fault_plan.h"

void reset_platform_state() {
  v2to3::platform::reset_binary_files();
  clear_fault_plan();
  v2to3::platform::reset_disk_space_override();
  v2to3::platform::reset_folder_lock();
  v2to3::platform::reset_interrupt_cleanup();
  // Callers wanting a hook must set it afterwards, as reset_conversion_state does.
  v2to3::platform::reset_process_end_hook();
}
