#pragma once

// Which file an open file or a name is, on its file system: two names or
// descriptors with the same identity are the same file.
//
// A stamp adds what tells a file from another that took its inode number
// or its bytes since: its size, its modification time to the nanosecond
// and, where it was taken, a digest of its bytes (content_digest.h). The
// change time is left out: a rename or a link changes it, so it cannot
// follow a file through a commit.

#include <cstdint>

namespace v2to3::platform {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch
  std::uint64_t digest = 0;      // of the bytes; 0 where none was taken
  // The same file, unchanged as far as its inode tells (the digest aside).
  bool same_file_as(const FileStamp& other) const {
    return identity == other.identity && size == other.size && modified_ns == other.modified_ns;
  }
};

}  // namespace v2to3::platform
