#include "platform/publish/open_file_contents.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/common/call_result.h"
#include "platform/common/fault_seam.h"
#include "platform/common/output_files.h"

namespace v2to3::platform {

int read_whole(int fd, std::string& contents) {
  contents.clear();
  std::array<char, 4096> piece{};
  for (off_t at = 0;;) {
    const ssize_t got =
        fault_strikes(FaultOp::kRead, nullptr) ? -1 : ::pread(fd, piece.data(), piece.size(), at);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return errno;
    }
    if (got == 0) {
      return 0;
    }
    contents.append(piece.data(), static_cast<std::size_t>(got));
    at += got;
  }
}

int rewrite_whole(int fd, const std::string& contents) {
  if (fault_strikes(FaultOp::kWrite, nullptr)) {
    return errno;
  }
  if (::lseek(fd, 0, SEEK_SET) != 0 || ::ftruncate(fd, 0) != 0) {
    return errno;
  }
  const int written = write_fully(fd, contents.data(), contents.size());
  return written != 0 ? written : result_of(::fsync(fd));
}

int write_byte_synced(int fd, std::uint64_t offset, char byte) {
  if (fault_strikes(FaultOp::kWrite, nullptr)) {
    return errno;
  }
  ssize_t n = -1;
  do {
    n = ::pwrite(fd, &byte, 1, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return errno;
  }
  // A failed sync leaves the byte written, but not known to be on disk.
  if (n == 1 && fault_strikes(FaultOp::kFsync, nullptr)) {
    return errno;
  }
  return n == 1 ? result_of(::fsync(fd)) : EIO;
}

}  // namespace v2to3::platform
