#include "platform/common/file_names.h"

#include <windows.h>

#include <cerrno>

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

namespace {

// A failed open for questions that says no file is there, or none this
// process could use (nor write through the name): the name cannot lead to
// the other file. Any other failure (an I/O error) cannot tell.
bool opens_no_file(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_INVALID_HANDLE:  // a console device (CON) opened with no access, under Wine
      return true;
    default:
      return false;
  }
}

// A device or a pipe (NUL, CON, COM1) opens under its name but holds no
// file on a disk, as the input is: its name cannot lead to the input, and
// it has no identity to compare.
bool is_device(HANDLE handle) {
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

// True when the two names lead to one file, and when that cannot be told: a
// file written through one name could then be the other one.
bool is_same_file(const char* a, const char* b) {
  if (fault_strikes(FaultOp::kLookUp, a)) {
    return errno != ENOENT && errno != EACCES;
  }
  const HANDLE first = open_for_questions(a);
  if (first == INVALID_HANDLE_VALUE) {
    return !opens_no_file(GetLastError());
  }
  const HANDLE second = open_for_questions(b);
  if (second == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(first);
    return !opens_no_file(error);
  }
  const bool device = is_device(first) || is_device(second);
  const FileIdentity identity = identity_of_handle(first);
  const FileIdentity other = identity_of_handle(second);
  CloseHandle(second);
  CloseHandle(first);
  return !device && (identity == FileIdentity{} || other == FileIdentity{} || identity == other);
}

}  // namespace v2to3::platform
