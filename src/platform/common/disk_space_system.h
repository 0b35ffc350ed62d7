#pragma once

// What the system says of a drive's free space, one source per platform
// (disk_space_system.cpp for Linux, disk_space_system_windows.cpp), under
// query_disk_free_bytes (disk_space.h), which asks the fault seam and the
// tests' override first.

#include <cstdint>

namespace v2to3::platform {

// Answers false for an invalid drive (0 the current one, 1 to 26 A to Z),
// else stores the bytes available to this user.
bool system_disk_free_bytes(int drive, std::uint64_t* free_bytes);

}  // namespace v2to3::platform
