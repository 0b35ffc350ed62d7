/*
 * Folds a byte stream of any length into 64 bits; how the bytes are split over add() calls does
 * not change the result. add() mixes whole 32-byte stripes into the lanes and carries the
 * remainder in pending_. finish() folds lanes, length and remainder without changing the object,
 * so it may be called midway.
 */
#include "platform/publish/content_digest.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

namespace v2to3::platform {

namespace {

// The primes of the mixing: odd 64-bit constants of well-spread bits.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t rotate_left(std::uint64_t value, int bits) {
  // bits must be 1 to 63, since 0 would shift by 64, which is undefined.
  return (value << bits) | (value >> (64 - bits));
}

// Little-endian, whatever the host.
std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t value = 0;
  // From the last byte down, so byte 0 ends lowest: 01 02 followed by zeros gives 0x0201.
  for (int i = 7; i >= 0; --i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

std::uint64_t round_of(std::uint64_t lane, std::uint64_t word) {
  return rotate_left(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t merge(std::uint64_t total, std::uint64_t lane) {
  return (total ^ round_of(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

ContentDigest::ContentDigest() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void ContentDigest::add(const unsigned char* bytes, std::size_t count) {
  total_ += count;
  if (pending_count_ > 0) {
    // With 20 bytes pending and 50 added, 12 complete the stripe, 32 are mixed directly and 6 are
    // kept.
    const std::size_t taken = std::min(count, sizeof pending_ - pending_count_);
    std::memcpy(pending_ + pending_count_, bytes, taken);
    pending_count_ += taken;
    bytes += taken;
    count -= taken;
    if (pending_count_ < sizeof pending_) {
      return;
    }
    for (std::size_t lane = 0; lane < 4; ++lane) {
      lanes_[lane] = round_of(lanes_[lane], word_at(pending_ + 8 * lane));
    }
    pending_count_ = 0;
  }
  for (; count >= 32; bytes += 32, count -= 32) {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      lanes_[lane] = round_of(lanes_[lane], word_at(bytes + 8 * lane));
    }
  }
  // Fewer than 32 bytes are left here, so they fit.
  std::memcpy(pending_, bytes, count);
  pending_count_ = count;
}

std::uint64_t ContentDigest::finish() const {
  std::uint64_t h = 0;
  if (total_ >= 32) {
    h = rotate_left(lanes_[0], 1) + rotate_left(lanes_[1], 7) + rotate_left(lanes_[2], 12) +
        rotate_left(lanes_[3], 18);
    h = std::accumulate(std::begin(lanes_), std::end(lanes_), h, merge);
  } else {
    // No stripe was mixed yet, so this lane still holds its initial 0.
    h = lanes_[2] + kPrime5;
  }
  h += total_;
  std::size_t at = 0;
  // With 13 bytes pending, one word is mixed here and five single bytes below.
  for (; at + 8 <= pending_count_; at += 8) {
    h = rotate_left(h ^ round_of(0, word_at(pending_ + at)), 27) * kPrime1 + kPrime4;
  }
  for (; at < pending_count_; ++at) {
    h = rotate_left(h ^ (pending_[at] * kPrime5), 11) * kPrime1;
  }
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace v2to3::platform
