#include "platform/common/folder_lock.h"

#include <cerrno>

#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

namespace {

int g_folder_fd = -1;  // open on the locked directory while the lock is held

int lock_with_retry(int fd, int operation) {
  int result = 0;
  do {
    result = sys::flock(".", fd, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

FolderLock lock_current_folder(void (*before_waiting)()) {
  if (g_folder_fd >= 0) {
    return FolderLock::kHeld;
  }
  // A folder that cannot be opened or locked (mode 0333, or a failing
  // file system) is a run without the lock, as the caller decides.
  UniqueFd folder(sys::open(FaultOp::kLock, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    return FolderLock::kRefused;
  }
  if (lock_with_retry(folder.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      return FolderLock::kRefused;
    }
    before_waiting();
    if (lock_with_retry(folder.get(), LOCK_EX) != 0) {
      return FolderLock::kRefused;
    }
  }
  g_folder_fd = folder.release();
  return FolderLock::kHeld;
}

void reset_folder_lock() {
  close_descriptor(g_folder_fd);
  g_folder_fd = -1;
}

}  // namespace v2to3::platform
