/*
 * Loops over partial transfers, so callers see a short read only at the end of the file and a
 * write as complete or failed.
 */
#include "platform/common/descriptor_io.h"

#include <cerrno>

#include "platform/common/system_calls.h"

namespace v2to3::platform {

std::int64_t read_fully_at(int fd, unsigned char* destination, std::size_t length,
                           std::int64_t offset) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = sys::pread(FaultOp::kRead, nullptr, fd, destination + done, length - done,
                                 static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      // Bytes read before the error go uncounted, though destination already holds them.
      return -1;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

int write_all_bytes(int fd, const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const ssize_t n = sys::write(nullptr, fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    // Without this, a write that takes nothing would repeat forever, as length would not shrink.
    if (n == 0) {
      return EIO;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace v2to3::platform
