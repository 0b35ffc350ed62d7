#include "platform/common/descriptor_io.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace v2to3::platform {

// The descriptors of the file layer stand for Win32 handles
// (file_descriptor_windows.cpp), read at a position given with each call
// and written at the handle's own position, in pieces a DWORD can count.

namespace {

constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

std::int64_t read_fully_at(int fd, unsigned char* destination, std::size_t length,
                           std::int64_t offset) {
  const HANDLE handle = handle_of(fd);
  std::size_t done = 0;
  while (done < length) {
    const auto at = static_cast<std::uint64_t>(offset) + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto wanted = static_cast<DWORD>(std::min(length - done, kLargestPiece));
    DWORD n = 0;
    if (ReadFile(handle, destination + done, wanted, &n, &position) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF) {
        break;
      }
      errno = EIO;
      return -1;
    }
    if (n == 0) {
      break;
    }
    done += n;
  }
  return static_cast<std::int64_t>(done);
}

int write_all_bytes(int fd, const void* data, std::size_t length) {
  const HANDLE handle = handle_of(fd);
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const auto wanted = static_cast<DWORD>(std::min(length, kLargestPiece));
    DWORD n = 0;
    if (WriteFile(handle, bytes, wanted, &n, nullptr) == 0) {
      const DWORD error = GetLastError();
      return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC : EIO;
    }
    if (n == 0) {
      return EIO;
    }
    bytes += n;
    length -= n;
  }
  return 0;
}

}  // namespace v2to3::platform
