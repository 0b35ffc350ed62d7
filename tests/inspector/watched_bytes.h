#pragma once

// Bytes in memory that remember how far into them a loader read, for the
// tests that a loader reads what it shows and no more.

#include <algorithm>
#include <cstdint>

#include "inspector/load/byte_source.h"
#include "street_file_builder.h"

class WatchedBytes final : public stinfo::load::ByteSource {
 public:
  explicit WatchedBytes(const Bytes& bytes) : bytes_(bytes) {}
  std::int64_t size() const override { return bytes_.size(); }
  std::size_t read(std::int64_t offset, std::size_t count,
                   unsigned char* destination) const override {
    const std::size_t got = bytes_.read(offset, count, destination);
    furthest_ = std::max(furthest_, offset + static_cast<std::int64_t>(got));
    return got;
  }
  std::int64_t furthest() const { return furthest_; }

 private:
  stinfo::load::MemoryBytes bytes_;
  mutable std::int64_t furthest_ = 0;
};
