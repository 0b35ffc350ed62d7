#include "platform/publish/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/fault_seam.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

namespace {

int result_of(int status) {
  return status == 0 ? 0 : errno;
}

int open_at(int folder_fd, const char* name, int flags, int& fd, unsigned int mode) {
  do {
    fd = ::openat(folder_fd, name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

}  // namespace

int create_locked_file_at(int folder_fd, const std::string& name, int& fd) {
  if (fault_strikes(FaultOp::kCreate, name.c_str())) {
    fd = -1;
    return errno;
  }
  int error = fault_strikes(FaultOp::kUnnamedFile, name.c_str())
                  ? errno
                  : open_at(folder_fd, ".", O_TMPFILE | O_RDWR, fd, 0600);
  if (error == 0) {
    // 0600 whatever the umask, so that a later run of the user may open it.
    error = ::fchmod(fd, 0600) == 0 ? lock_file(fd) : errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (error == 0 &&
        ::linkat(AT_FDCWD, self.c_str(), folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      error = errno;
    }
    if (error != 0) {
      close_descriptor(fd);
      fd = -1;
    }
    if (error != ENOENT) {
      return error;  // ENOENT: no /proc to link it in by
    }
  }
  if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOENT) {
    return error;
  }
  // Made under a name of its own first, locked, and only then linked in,
  // so that nobody finds the file by its name before it is locked.
  const std::string unlocked = name + ".new";
  error = open_at(folder_fd, unlocked.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, fd, 0600);
  if (error == 0) {
    error = ::fchmod(fd, 0600) == 0 ? lock_file(fd) : errno;
    if (error == 0 && fault_strikes(FaultOp::kLink, name.c_str())) {
      error = errno;
    }
    if (error == 0) {
      error = result_of(::linkat(folder_fd, unlocked.c_str(), folder_fd, name.c_str(), 0));
    }
    (void)::unlinkat(folder_fd, unlocked.c_str(), 0);
    if (error != 0) {
      close_descriptor(fd);
      fd = -1;
    }
  }
  return error;
}

int lock_file(int fd) {
  if (fault_strikes(FaultOp::kLock, nullptr)) {
    return errno;
  }
  int locked = 0;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return result_of(locked);
}

}  // namespace v2to3::platform
