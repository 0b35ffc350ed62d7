#include "inspector/load/byte_source.h"

#include <algorithm>
#include <cstring>

namespace stinfo::load {

std::size_t MemoryBytes::read(std::int64_t offset, std::size_t count,
                              unsigned char* destination) const {
  if (offset < 0 || offset >= size()) {
    return 0;
  }
  const auto from = static_cast<std::size_t>(offset);
  const std::size_t n = std::min(count, bytes_.size() - from);
  std::memcpy(destination, bytes_.data() + from, n);
  return n;
}

std::span<const unsigned char> ReadPrefix::reach(std::int64_t end) {
  const std::int64_t want = std::min(end, size_);
  const auto have = static_cast<std::int64_t>(bytes_.size());
  if (stopped_ || want <= have) {
    return bytes_;
  }
  const auto more = static_cast<std::size_t>(want - have);
  bytes_.resize(bytes_.size() + more);
  const std::size_t got = source_.read(have, more, bytes_.data() + have);
  if (got < more) {
    // The file ended early (it shrank since its size was taken) or could
    // not be read on, which the source tells; either way it ends here.
    bytes_.resize(static_cast<std::size_t>(have) + got);
    size_ = static_cast<std::int64_t>(bytes_.size());
    stopped_ = true;
  }
  return bytes_;
}

}  // namespace stinfo::load
