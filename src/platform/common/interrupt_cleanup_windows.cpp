#include "platform/common/interrupt_cleanup.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "platform/common/windows_handles.h"

namespace v2to3::platform {

namespace {

// The staging file's wide name and the name it is moved to before it is
// deleted, both made before the handler can run: the handler, on the
// system's thread, only reads them.
wchar_t g_cleanup_name[MAX_PATH] = {};
wchar_t g_moved_name[MAX_PATH] = {};

// The staging file is open with FILE_SHARE_DELETE, so it can be renamed and
// deleted while the conversion still writes or reads it. A file deleted
// while open keeps its name until its last handle is closed, which is
// after the process has ended and given up the folder: a run waiting for
// the folder would find the name taken. Renamed first, the name is free at
// once, and the renamed file goes with the process.
void remove_staging_file(int /*event*/) {
  if (g_cleanup_name[0] == L'\0') {
    return;
  }
  if (g_moved_name[0] != L'\0' && MoveFileExW(g_cleanup_name, g_moved_name, 0) != 0) {
    (void)DeleteFileW(g_moved_name);
  } else {
    (void)DeleteFileW(g_cleanup_name);
  }
}

}  // namespace

void arm_interrupt_cleanup(const char* path) {
  const std::wstring name = wide_name(path);
  const std::wstring moved = name + L"." + std::to_wstring(GetCurrentProcessId());
  if (moved.size() < MAX_PATH) {
    std::wcscpy(g_cleanup_name, name.c_str());
    std::wcscpy(g_moved_name, moved.c_str());
  }
  arm_termination_signals(remove_staging_file);
}

void reset_interrupt_cleanup() {
  g_cleanup_name[0] = L'\0';
  g_moved_name[0] = L'\0';
  reset_termination_signals();
}

}  // namespace v2to3::platform
