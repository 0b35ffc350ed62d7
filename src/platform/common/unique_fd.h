#pragma once

// An open descriptor with one owner, closed once: when its owner ends, is
// given another, or resets it. A close that fails has released the
// descriptor all the same (Linux), so nothing is retried; a file whose
// close must be judged (an output, whose bytes a failing close may lose)
// is closed by its own call, after release().

#include <utility>

#include "platform/common/system_calls.h"

namespace v2to3::platform {

// Closes fd when it is one (0 or more).
inline void close_descriptor(int fd) {
  if (fd >= 0) {
    (void)sys::close(nullptr, fd);
  }
}

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { close_descriptor(fd_); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives up the descriptor, open, to the caller.
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) { close_descriptor(std::exchange(fd_, fd)); }

 private:
  int fd_ = -1;
};

}  // namespace v2to3::platform
