#include "platform/common/file_names.h"

#include <windows.h>

#include "platform/common/fault_seam.h"
#include "platform/common/windows_handles.h"

namespace v2to3::platform {

// The Windows file system ignores letter case, as DOS did: a name is used as
// typed and the system finds CHICAGO.ST under chicago.st itself.

bool is_readable_regular_file(const char* path) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return false;
  }
  const std::wstring name = wide_name(path);
  if (name.empty()) {
    return false;
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open; a device
  // (CON, NUL, COM1) or a pipe opens but is no file on a disk.
  const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
  CloseHandle(handle);
  return regular;
}

// The system already matched the name apart from case: there is no other
// spelling to look for.
bool match_name_ignoring_case(char* path) {
  (void)path;
  return false;
}

bool is_same_file(const char* a, const char* b) {
  if (fault_strikes(FaultOp::kLookUp, a)) {
    return false;
  }
  const HANDLE first = open_for_questions(a);
  if (first == INVALID_HANDLE_VALUE) {
    return false;
  }
  const HANDLE second = open_for_questions(b);
  bool same = false;
  if (second != INVALID_HANDLE_VALUE) {
    const FileIdentity identity = identity_of_handle(first);
    same = !(identity == FileIdentity{}) && identity == identity_of_handle(second);
    CloseHandle(second);
  }
  CloseHandle(first);
  return same;
}

}  // namespace v2to3::platform
