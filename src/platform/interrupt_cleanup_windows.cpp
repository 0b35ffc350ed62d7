#include "platform/interrupt_cleanup.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/windows_handles.h"

namespace {

// The staging file's wide name, made before the handler can run: the
// handler, on the system's thread, only reads it.
wchar_t g_cleanup_name[MAX_PATH] = {};

// The staging file is open with FILE_SHARE_DELETE, so the name goes even
// while the conversion still writes or reads it.
void remove_staging_file(int /*event*/) {
  if (g_cleanup_name[0] != L'\0') {
    (void)DeleteFileW(g_cleanup_name);
  }
}

}  // namespace

void arm_interrupt_cleanup(const char* path) {
  const std::wstring name = wide_name(path);
  if (name.size() < MAX_PATH) {
    std::wcscpy(g_cleanup_name, name.c_str());
  }
  arm_termination_signals(remove_staging_file);
}

void reset_interrupt_cleanup() {
  g_cleanup_name[0] = L'\0';
  reset_termination_signals();
}
