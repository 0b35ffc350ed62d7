#include "platform/common/disk_space.h"

#include "platform/common/disk_space_system.h"
#include "platform/common/fault_seam.h"

namespace v2to3::platform {

namespace {
DiskSpaceOverride g_override;
}  // namespace

void set_disk_space_override(const DiskSpaceOverride& value) {
  g_override = value;
}

void reset_disk_space_override() {
  g_override = DiskSpaceOverride{};
}

bool query_disk_free_bytes(int drive, std::uint64_t* free_bytes) {
  *free_bytes = 0;
  if (g_override.active) {
    // In place of the system's query, and failed as it would be.
    if (fault_strikes(FaultOp::kFreeSpace, nullptr) || !g_override.valid_drive) {
      return false;
    }
    *free_bytes = g_override.free_bytes;
    return true;
  }
  return system_disk_free_bytes(drive, free_bytes);
}

}  // namespace v2to3::platform
