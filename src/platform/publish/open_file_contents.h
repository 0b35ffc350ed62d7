#pragma once

// The contents of a small file kept open (a commit's journal): read whole,
// written anew, and one byte of it changed, each synced where it is
// written. Every call answers 0 on success or the errno value of the
// failure.

#include <cstdint>
#include <string>

namespace v2to3::platform {

// The whole contents of an open file, and writing it anew (from offset 0,
// truncated to the length, then synced).
int read_whole(int fd, std::string& contents);
int rewrite_whole(int fd, const std::string& contents);

// Writes one byte at offset and syncs the file. Should the sync fail, the
// byte may be on disk or not.
int write_byte_synced(int fd, std::uint64_t offset, char byte);

}  // namespace v2to3::platform
