/*
 * Ends the process in a fixed order: files are closed and the console flushed before the hook
 * runs, since a hook that throws never comes back here.
 */
#include "platform/common/process_end.h"

#include <cstdlib>

#include "platform/common/binary_file.h"
#include "platform/common/console.h"

namespace v2to3::platform {

namespace {

ProcessEndHook g_process_end_hook = nullptr;

}  // namespace

void end_process(int status) {
  close_all_binary_files();
  console_flush();
  if (g_process_end_hook != nullptr) {
    g_process_end_hook(status);
  }
  std::exit(status);
}

void set_process_end_hook(ProcessEndHook hook) {
  g_process_end_hook = hook;
}

void reset_process_end_hook() {
  g_process_end_hook = nullptr;
}

}  // namespace v2to3::platform
