#include "platform/common/file_descriptor.h"
#include "platform/common/file_status.h"

#include <cerrno>

#include "platform/common/system_calls.h"

namespace v2to3::platform {

int open_file_descriptor(const char* path, FileMode mode) {
  int flags = O_RDONLY;
  if (mode == FileMode::kWrite) {
    flags = O_WRONLY | O_CREAT | O_TRUNC;
  } else if (mode == FileMode::kReadOwn) {
    flags = O_RDONLY | O_NOFOLLOW;
  } else if (mode == FileMode::kCreateNew) {
    // Nothing that appeared under the name is ever followed or reused: a
    // link planted there (the classic attack on a fixed temporary name in a
    // shared folder) makes the open fail.
    flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  int fd = -1;
  do {
    fd = sys::open(FaultOp::kOpen, path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::int64_t end_of_file_descriptor(int fd) {
  const off_t end = sys::lseek(FaultOp::kRead, nullptr, fd, 0, SEEK_END);
  return end < 0 ? -1 : static_cast<std::int64_t>(end);
}

FileIdentity identity_of_file_descriptor(int fd) {
  struct stat info {};
  if (sys::fstat(nullptr, fd, &info) != 0) {
    return FileIdentity{};
  }
  return identity_of(info);
}

bool close_file_descriptor(int fd) {
  return sys::close(nullptr, fd) == 0 || errno == EINTR;
}

bool remove_file_name(const char* path) {
  return sys::unlink(path) == 0 || errno == ENOENT;
}

}  // namespace v2to3::platform
