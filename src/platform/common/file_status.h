#pragma once

// What the system layer reads from a stat of a file (stat, lstat, fstat,
// fstatat), answered in one place: which file it is, and whether it is a
// regular file. Over Linux only; the Windows sources ask their handles
// (windows_handles.h).

#include <sys/stat.h>

#include <cstdint>

#include "platform/common/file_identity.h"

namespace v2to3::platform {

inline FileIdentity identity_of(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

inline bool is_regular_file(const struct stat& info) {
  return S_ISREG(info.st_mode);
}

}  // namespace v2to3::platform
