#include "platform/common/disk_space_system.h"

#include "platform/common/system_calls.h"

namespace v2to3::platform {

// Linux has no drive letters: drive 0 is the file system of the current
// directory, and every other number an invalid drive.
bool system_disk_free_bytes(int drive, std::uint64_t* free_bytes) {
  if (drive != 0) {
    return false;
  }
  struct statvfs info {};
  if (sys::statvfs(".", &info) != 0) {
    return false;
  }
  *free_bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}

}  // namespace v2to3::platform
