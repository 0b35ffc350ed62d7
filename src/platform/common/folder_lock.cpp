#include "platform/common/folder_lock.h"
#include "platform/common/unique_fd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace v2to3::platform {

namespace {

int g_folder_fd = -1;  // open on the locked directory while the lock is held

int lock_with_retry(int fd, int operation) {
  int result = 0;
  do {
    result = ::flock(fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

FolderLock lock_current_folder(void (*before_waiting)()) {
  if (g_folder_fd >= 0) {
    return FolderLock::kHeld;
  }
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return FolderLock::kRefused;
  }
  if (lock_with_retry(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      close_descriptor(fd);
      return FolderLock::kRefused;
    }
    before_waiting();
    if (lock_with_retry(fd, LOCK_EX) != 0) {
      close_descriptor(fd);
      return FolderLock::kRefused;
    }
  }
  g_folder_fd = fd;
  return FolderLock::kHeld;
}

void reset_folder_lock() {
  close_descriptor(g_folder_fd);
  g_folder_fd = -1;
}

}  // namespace v2to3::platform
