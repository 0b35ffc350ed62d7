#include "platform/publish/name_lock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>

#include "platform/common/folder_calls.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

namespace {

// The writer's byte of a name; the readers' byte follows it.
long long writer_byte(const std::string& name) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;  // 64-bit FNV-1a
  for (const char c : name) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash = (hash ^ static_cast<unsigned char>(lower)) * 0x100000001B3ULL;
  }
  return static_cast<long long>(hash >> 4) * 2;  // below 2^61, even
}

int mark(int fd, long long offset, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = offset;
  region.l_len = 1;
  return sys::lock_region(nullptr, fd, F_OFD_SETLK, &region) == 0 ? 0 : errno;
}

// Whether another open file holds a lock on any of the bytes; 0, or the
// errno value of a query that failed, which tells nothing either way.
int any_marked(int fd, const std::vector<long long>& offsets, long long shift, bool& marked) {
  marked = false;
  for (const long long offset : offsets) {
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    region.l_start = offset + shift;
    region.l_len = 1;
    if (sys::lock_region(nullptr, fd, F_OFD_GETLK, &region) != 0) {
      return errno;
    }
    if (region.l_type != F_UNLCK) {
      marked = true;
      return 0;
    }
  }
  return 0;
}

int mark_all(int fd, const std::vector<long long>& offsets, long long shift, short type) {
  for (const long long offset : offsets) {
    if (const int error = mark(fd, offset + shift, type); error != 0) {
      return error;
    }
  }
  return 0;
}

double seconds_now() {
  timespec now{};
  (void)::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A pause of 1 to 4 ms, at random, so that two writers that back off from
// each other do not meet again in step.
void pause_a_little() {
  timespec now{};
  (void)::clock_gettime(CLOCK_REALTIME, &now);
  const long jitter = (now.tv_nsec / 1000 + ::getpid()) % 3000;
  const timespec step{0, (1000L + jitter) * 1000L};
  (void)::nanosleep(&step, nullptr);
}

}  // namespace

int NameLock::take(int folder_fd, const std::vector<std::string>& names, LockSide side,
                   const std::function<void()>& before_waiting, int wait_seconds) {
  release();
  fd_ = sys::openat(FaultOp::kLock, folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    const int error = errno;
    return error == EACCES || error == EPERM ? 0 : error;
  }
  std::transform(names.begin(), names.end(), std::back_inserter(offsets_), writer_byte);
  const long long mine = side == LockSide::kExclusive ? 0 : 1;
  const long long theirs = side == LockSide::kExclusive ? 1 : 0;
  const double give_up = seconds_now() + wait_seconds;
  bool said = false;
  const auto wait = [&]() {
    if (!said && before_waiting) {
      before_waiting();
    }
    said = true;
    pause_a_little();
    return seconds_now() < give_up;
  };
  for (;;) {
    int error = mark_all(fd_, offsets_, mine, F_RDLCK);
    if (error == EINVAL || error == ENOLCK || error == EOPNOTSUPP) {
      release();  // a file system without these locks: gone without
      return 0;
    }
    // A writer backs off from another writer; a reader from any writer.
    bool marked = false;
    if (error == 0) {
      error = any_marked(fd_, offsets_, 0, marked);
    }
    if (error == 0 && !marked) {
      break;
    }
    (void)mark_all(fd_, offsets_, mine, F_UNLCK);
    if (error != 0 || !wait()) {
      release();
      return error != 0 ? error : ETIMEDOUT;
    }
  }
  // A writer, alone among writers, lets the readers that came first end.
  while (side == LockSide::kExclusive) {
    bool marked = false;
    const int error = any_marked(fd_, offsets_, theirs, marked);
    if (error == 0 && !marked) {
      break;
    }
    if (error != 0 || !wait()) {
      release();
      return error != 0 ? error : ETIMEDOUT;
    }
  }
  return 0;
}

void NameLock::release() {
  if (fd_ >= 0) {
    close_descriptor(fd_);  // and every mark with it
  }
  fd_ = -1;
  offsets_.clear();
}

}  // namespace v2to3::platform
