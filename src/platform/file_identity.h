#pragma once

// Which file an open file or a name is, on its file system: two names or
// descriptors with the same identity are the same file.

#include <cstdint>

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
