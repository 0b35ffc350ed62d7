#pragma once

// The outcome of a system call that answers 0 or -1 with errno, as the
// system layer's functions return it: 0, or the errno value.

#include <cerrno>

namespace v2to3::platform {

inline int result_of(int status) {
  return status == 0 ? 0 : errno;
}

}  // namespace v2to3::platform
