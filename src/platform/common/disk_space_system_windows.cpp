#include "platform/common/disk_space_system.h"

#include <windows.h>

#include "platform/common/fault_seam.h"

namespace v2to3::platform {

// Drive 0 is the drive of the current directory (no name: GetDiskFreeSpaceExW
// then measures the root of the current disk), 1 to 26 the root of the
// drive of that letter. A drive that does not answer (no such drive, no
// disk in it) is invalid.
bool system_disk_free_bytes(int drive, std::uint64_t* free_bytes) {
  if (fault_strikes(FaultOp::kFreeSpace, nullptr) || drive < 0 || drive > 26) {
    return false;
  }
  const wchar_t root[] = {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\', L'\0'};
  ULARGE_INTEGER available{};
  const UINT previous_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const BOOL answered =
      GetDiskFreeSpaceExW(drive == 0 ? nullptr : root, &available, nullptr, nullptr);
  SetErrorMode(previous_mode);
  if (answered == 0) {
    return false;
  }
  *free_bytes = available.QuadPart;
  return true;
}

}  // namespace v2to3::platform
