#include "platform/common/file_descriptor.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "platform/common/fault_seam.h"
#include "platform/common/windows_handles.h"

namespace v2to3::platform {

// Every file is opened through CreateFileW, for its share modes, and made a
// binary descriptor of the C library (_open_osfhandle), so no line end is
// ever changed. Every file is shared for reading, writing and deleting, as
// a Linux file is: in particular the staging file can be removed while it
// is open, by the console control handler on another thread.

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    default:
      return EIO;
  }
}

}  // namespace

int open_file_descriptor(const char* path, FileMode mode) {
  if (fault_strikes(FaultOp::kOpen, path)) {
    return -1;
  }
  const std::wstring name = wide_name(path);
  if (name.empty()) {
    errno = ENOENT;
    return -1;
  }
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  int descriptor_flags = _O_BINARY | _O_RDONLY;
  if (mode == FileMode::kWrite) {
    access = GENERIC_WRITE;
    disposition = CREATE_ALWAYS;
    descriptor_flags = _O_BINARY | _O_WRONLY;
  } else if (mode == FileMode::kReadOwn) {
    // A link is opened as itself, never followed: its identity is then not
    // the file's that was made.
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  } else if (mode == FileMode::kCreateNew) {
    // Fails when anything, a link included, has the name.
    access = GENERIC_WRITE;
    disposition = CREATE_NEW;
    descriptor_flags = _O_BINARY | _O_WRONLY;
  }
  HANDLE handle =
      CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errno_of(GetLastError());
    return -1;
  }
  // Only a file on a disk is a file of this layer: a device (CON, NUL) or a
  // pipe under the name is refused, as a folder is by CreateFileW itself.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    errno = ENOENT;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), descriptor_flags);
  if (fd < 0) {
    CloseHandle(handle);
  }
  return fd;
}

std::int64_t end_of_file_descriptor(int fd) {
  LARGE_INTEGER size{};
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || GetFileSizeEx(handle, &size) == 0) {
    return -1;
  }
  return size.QuadPart;
}

FileIdentity identity_of_file_descriptor(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle == INVALID_HANDLE_VALUE ? FileIdentity{} : identity_of_handle(handle);
}

bool close_file_descriptor(int fd) {
  return _close(fd) == 0;
}

bool remove_file_name(const char* path) {
  if (fault_strikes(FaultOp::kDelete, path)) {
    return false;
  }
  const std::wstring name = wide_name(path);
  if (name.empty()) {
    return true;
  }
  if (DeleteFileW(name.c_str()) != 0) {
    return true;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace v2to3::platform
