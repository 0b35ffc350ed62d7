#include "platform/process_end.h"

#include <cstdlib>

#include "platform/binary_file.h"
#include "platform/console.h"
#include "platform/disk_space.h"
#include "platform/fault_plan.h"
#include "platform/folder_lock.h"
#include "platform/interrupt_cleanup.h"

void end_process(int status) {
  close_all_binary_files();
  console_flush();
#ifdef V2TO3_TEST_BUILD
  throw ProcessEnd{status};
#else
  std::exit(status);
#endif
}

#ifdef V2TO3_TEST_BUILD
void reset_platform_state() {
  reset_binary_files();
  clear_fault_plan();
  reset_disk_space_override();
  reset_folder_lock();
  reset_interrupt_cleanup();
}
#endif
