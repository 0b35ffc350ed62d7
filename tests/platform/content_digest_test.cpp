// The digest of a file's bytes: the same however the bytes arrive in
// pieces, and another for a change of one bit or of the length.

#include "platform/publish/content_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace v2to3::platform;

std::uint64_t digest_in_pieces(const std::vector<unsigned char>& bytes, std::size_t piece) {
  ContentDigest digest;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    digest.add(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return digest.finish();
}

TEST(ContentDigest, PiecesDoNotMatterAndEveryBitDoes) {
  for (const std::size_t size : {0U, 1U, 7U, 31U, 32U, 33U, 100U, 4099U}) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    const std::uint64_t whole = digest_in_pieces(bytes, size == 0 ? 1 : size);
    for (const std::size_t piece : {1U, 3U, 8U, 31U, 32U, 64U}) {
      EXPECT_EQ(digest_in_pieces(bytes, piece), whole) << size << " in pieces of " << piece;
    }
    for (std::size_t i = 0; i < size; i += 1 + size / 8) {
      std::vector<unsigned char> flipped = bytes;
      flipped[i] ^= 0x10;
      EXPECT_NE(digest_in_pieces(flipped, 5), whole) << size << " bit at " << i;
    }
    std::vector<unsigned char> longer = bytes;
    longer.push_back(0);
    EXPECT_NE(digest_in_pieces(longer, 5), whole) << size;
  }
}

}  // namespace
