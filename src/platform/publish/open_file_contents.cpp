/*
 * Reads and single-byte writes here go by explicit position, so only the rewrite depends on the
 * descriptor's shared file offset and moves it.
 */
#include "platform/publish/open_file_contents.h"

#include <array>
#include <cerrno>

#include "platform/common/call_result.h"
#include "platform/common/output_files.h"
#include "platform/common/system_calls.h"

namespace v2to3::platform {

// On an error, contents keeps the pieces read before it.
int read_whole(int fd, std::string& contents) {
  contents.clear();
  std::array<char, 4096> piece{};
  for (off_t at = 0;;) {
    const ssize_t got = sys::pread(FaultOp::kRead, nullptr, fd, piece.data(), piece.size(), at);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return errno;
    }
    // Only a count of 0 ends the loop, as a read may come up short: 5000 bytes might arrive as
    // 4096, then 904, then 0.
    if (got == 0) {
      return 0;
    }
    contents.append(piece.data(), static_cast<std::size_t>(got));
    at += got;
  }
}

int rewrite_whole(int fd, const std::string& contents) {
  // Truncating does not move the offset, so without the seek a write after read or written data
  // could start past the end and leave a gap of zeros.
  if (sys::lseek(FaultOp::kWrite, nullptr, fd, 0, SEEK_SET) != 0 ||
      sys::ftruncate(nullptr, fd, 0) != 0) {
    return errno;
  }
  const int written = write_fully(fd, contents.data(), contents.size());
  return written != 0 ? written : result_of(sys::fsync(nullptr, fd));
}

int write_byte_synced(int fd, std::uint64_t offset, char byte) {
  ssize_t n = -1;
  do {
    n = sys::pwrite(nullptr, fd, &byte, 1, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
  // A count of 0 sets no errno, hence the separate EIO below.
  if (n < 0) {
    return errno;
  }
  // A failed sync leaves the byte written, but not known to be on disk.
  return n == 1 ? result_of(sys::fsync(nullptr, fd)) : EIO;
}

}  // namespace v2to3::platform
