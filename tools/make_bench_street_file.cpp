// Writes an old-layout street file of a chosen size, for benchmarks.
//
//   make_bench_street_file [--random-addresses] OUTPUT SEGMENTS NAMES ADDRESS_BYTES
//
// The address area holds ADDRESS_BYTES bytes: whole address records as far
// as they go, the rest a partial record. By default the records repeat one
// pattern, so the area compresses and deduplicates well; with
// --random-addresses every record is drawn from a fixed pseudo-random
// sequence (the same file every time), so a copy of the area meets data
// that does not repeat. Files are written in pieces, so a large address
// area needs no memory of its size.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "street_file_builder.h"

namespace {

constexpr const char* kUsage =
    "usage: make_bench_street_file [--random-addresses] OUTPUT SEGMENTS NAMES ADDRESS_BYTES\n"
    "  OUTPUT must not begin with '-'; the sizes are whole numbers:\n"
    "  segments 0..4001, names 1..1501, address bytes 0 or more.\n";

V2StreetFile tables(long segments, long names) {
  V2StreetFile f;
  f.title = "Benchmark grid\r\n";
  for (long i = 0; i < segments; ++i) {
    const auto x = static_cast<std::int16_t>(i % 200 * 50);
    const auto y = static_cast<std::int16_t>(i / 200 * 50);
    f.segments.push_back({x, static_cast<std::int16_t>(x + 50), y, y,
                          static_cast<std::uint16_t>(i % names),
                          static_cast<std::uint16_t>(i % 4 | (i % 3) << 8)});
  }
  for (long i = 0; i < names; ++i) {
    f.names.push_back("STREET NUMBER " + std::to_string(i));
  }
  return f;
}

// A whole number of at most 18 digits, nothing before or after it.
bool parse_whole_number(const char* text, long long* value) {
  const std::size_t length = std::strlen(text);
  if (length == 0 || length > 18) {
    return false;
  }
  long long result = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
    result = result * 10 + (text[i] - '0');
  }
  *value = result;
  return true;
}

// The pseudo-random sequence of the random records (xorshift64).
std::uint64_t next_random(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// A tag of up to two letters, from the low bits of a random word.
std::string random_tag(std::uint64_t bits) {
  std::string tag;
  for (int i = 0; i < static_cast<int>(bits % 3); ++i) {
    tag += static_cast<char>('A' + (bits >> (8 + 8 * i)) % 26);
  }
  return tag;
}

V2Address bench_address(long record, bool random, std::uint64_t& state) {
  if (!random) {
    // Record i gets the range 100i..100i+98.
    return {static_cast<std::int32_t>(record * 100), record % 2 == 0 ? "N" : "S",
            static_cast<std::int32_t>(record * 100 + 98), "", "AVE"};
  }
  const std::uint64_t a = next_random(state);
  const std::uint64_t b = next_random(state);
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(a)), random_tag(a >> 32),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(b)), random_tag(b >> 32),
          random_tag(a ^ b)};
}

bool write_file(const char* path, long segments, long names, long long address_bytes, bool random) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    return false;
  }
  const Bytes front = build_v2_street_file(tables(segments, names));
  bool ok = std::fwrite(front.data(), 1, front.size(), out) == front.size();

  constexpr long kPieceRecords = 4096;
  long long left = address_bytes;
  long record = 0;
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  Bytes piece;
  while (ok && left > 0) {
    piece.clear();
    for (long i = 0; i < kPieceRecords; ++i, ++record) {
      const Bytes r = encode_v2_address(bench_address(record, random, state));
      piece.insert(piece.end(), r.begin(), r.end());
    }
    const std::size_t n =
        left < static_cast<long long>(piece.size()) ? static_cast<std::size_t>(left) : piece.size();
    ok = std::fwrite(piece.data(), 1, n, out) == n;
    left -= static_cast<long long>(n);
  }
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool random = argc > 1 && std::strcmp(argv[1], "--random-addresses") == 0;
  if (random) {
    first = 2;
  }
  long long segments = 0;
  long long names = 0;
  long long address_bytes = 0;
  if (argc - first != 4 || argv[first][0] == '-' || argv[first][0] == '\0' ||
      !parse_whole_number(argv[first + 1], &segments) ||
      !parse_whole_number(argv[first + 2], &names) ||
      !parse_whole_number(argv[first + 3], &address_bytes) || segments > 4001 || names < 1 ||
      names > 1501) {
    (void)std::fputs(kUsage, stderr);
    return 2;
  }
  return write_file(argv[first], static_cast<long>(segments), static_cast<long>(names),
                    address_bytes, random)
             ? 0
             : 1;
}
