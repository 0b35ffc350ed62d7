#include "platform/publish/folder_removal.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/common/folder_calls.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

namespace {

// Removing entries while listing them may skip some; each pass starts over,
// and a pass that removes nothing ends the work.
constexpr int kMaxPasses = 64;
// Levels of folders inside a private folder that its removal goes into.
constexpr int kMaxDepth = 4;

void clear_entries(int folder_fd, int depth);

struct Removal {
  int folder_fd;
  int depth;
};

// Unlinks the entry, or empties and removes a folder.
bool remove_entry(const char* name, void* context) {
  const auto& removal = *static_cast<const Removal*>(context);
  if (sys::unlinkat(removal.folder_fd, name, 0) == 0) {
    return true;
  }
  if (errno != EISDIR) {
    return false;
  }
  if (sys::unlinkat(removal.folder_fd, name, AT_REMOVEDIR) == 0) {
    return true;
  }
  if (removal.depth <= 0) {
    return false;
  }
  const UniqueFd inner(sys::openat(FaultOp::kDelete, removal.folder_fd, name,
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inner) {
    return false;
  }
  clear_entries(inner.get(), removal.depth - 1);
  return sys::unlinkat(removal.folder_fd, name, AT_REMOVEDIR) == 0;
}

void clear_entries(int folder_fd, int depth) {
  Removal removal{folder_fd, depth};
  for (int pass = 0;
       pass < kMaxPasses && visit_entries_signal_safe(folder_fd, remove_entry, &removal); ++pass) {
  }
}

}  // namespace

bool visit_entries_signal_safe(int folder_fd, bool (*visit)(const char* name, void* context),
                               void* context) {
  if (sys::lseek(FaultOp::kFolderRead, nullptr, folder_fd, 0, SEEK_SET) != 0) {
    return false;
  }
  // Read with getdents64 into a buffer on the stack, since readdir may
  // allocate.
  alignas(8) char buffer[4096];
  bool removed = false;
  for (;;) {
    const long n = sys::getdents64(nullptr, folder_fd, buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    // struct linux_dirent64: ino (8 bytes), off (8), reclen (2), type (1),
    // then the name with its terminator.
    constexpr std::size_t kReclenOffset = 16;
    constexpr std::size_t kNameOffset = 19;
    for (long at = 0; at < n;) {
      std::uint16_t reclen = 0;
      std::memcpy(&reclen, buffer + at + kReclenOffset, sizeof reclen);
      const char* name = buffer + at + kNameOffset;
      at += reclen;
      if (reclen == 0) {
        return removed;
      }
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && visit(name, context)) {
        removed = true;
      }
    }
  }
  return removed;
}

void clear_folder_entries(int folder_fd) {
  clear_entries(folder_fd, kMaxDepth);
}

bool remove_folder_at(int parent_fd, int folder_fd, const char* name) {
  clear_folder_entries(folder_fd);
  return sys::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0;
}

}  // namespace v2to3::platform
