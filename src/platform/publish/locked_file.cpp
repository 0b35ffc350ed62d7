#include "platform/publish/locked_file.h"

#include <cerrno>

#include "platform/common/call_result.h"
#include "platform/common/folder_calls.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"
#include "platform/publish/folder_files.h"

namespace v2to3::platform {

int create_locked_file_at(int folder_fd, const std::string& name, int& fd) {
  if (fault_strikes(FaultOp::kCreate, name.c_str())) {
    fd = -1;
    return errno;
  }
  int error = open_entry_at(FaultOp::kUnnamedFile, folder_fd, ".", O_TMPFILE | O_RDWR, fd, 0600);
  if (error == 0) {
    // 0600 whatever the umask, so that a later run of the user may open it.
    error = sys::fchmod(FaultOp::kCreate, name.c_str(), fd, 0600) == 0 ? lock_file(fd) : errno;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (error == 0 &&
        sys::linkat(AT_FDCWD, self.c_str(), folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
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
  error = open_entry_at(FaultOp::kCreate, folder_fd, unlocked.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, fd, 0600);
  if (error == 0) {
    error = sys::fchmod(FaultOp::kCreate, name.c_str(), fd, 0600) == 0 ? lock_file(fd) : errno;
    if (error == 0) {
      error = result_of(sys::linkat(folder_fd, unlocked.c_str(), folder_fd, name.c_str(), 0));
    }
    (void)sys::unlinkat(folder_fd, unlocked.c_str(), 0);
    if (error != 0) {
      close_descriptor(fd);
      fd = -1;
    }
  }
  return error;
}

int lock_file(int fd) {
  int locked = 0;
  do {
    locked = sys::flock(nullptr, fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  return result_of(locked);
}

}  // namespace v2to3::platform
