#pragma once

// Free space of a drive.
//
// Drive numbers follow the old convention: 0 is the current drive, 1 to 26
// the drives A to Z. On Windows they are the drives of those letters, and a
// drive that does not answer is invalid. Linux has no drive letters, so
// drive 0 is the file system that holds the current directory and every
// other number is an invalid drive. The count is 64-bit: a 32-bit product of the old service's
// cluster figures wraps on any disk with more than 4 GiB free.

#include <cstdint>

namespace v2to3::platform {

// Answers false for an invalid drive, else stores the bytes available to
// this user.
bool query_disk_free_bytes(int drive, std::uint64_t* free_bytes);

// Replaces what the system says, for tests of the free-space rule.
struct DiskSpaceOverride {
  bool active = false;
  bool valid_drive = true;
  std::uint64_t free_bytes = 0;
};
void set_disk_space_override(const DiskSpaceOverride& value);
void reset_disk_space_override();

}  // namespace v2to3::platform
