#pragma once

// A 64-bit digest of a file's bytes, in the manner of xxHash64: four lanes
// of 8 bytes each mixed by multiplication and rotation, then folded. It
// tells a file a commit placed from one written since under its name or
// its inode number; it is for identity, not security (anyone who may
// write the folder may write the file the digest would guard). Fast
// enough to be taken while a file is read once to be synced.

#include <cstddef>
#include <cstdint>

namespace v2to3::platform {

class ContentDigest {
 public:
  ContentDigest();
  void add(const unsigned char* bytes, std::size_t count);
  std::uint64_t finish() const;

 private:
  std::uint64_t lanes_[4];
  unsigned char pending_[32] = {};
  std::size_t pending_count_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace v2to3::platform
