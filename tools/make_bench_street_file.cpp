// Writes an old-layout street file of a chosen size, for benchmarks.
//
//   make_bench_street_file OUTPUT SEGMENTS NAMES ADDRESS_BYTES
//
// The address area holds ADDRESS_BYTES bytes: whole address records as far
// as they go, the rest a partial record. Files are written in pieces, so a
// large address area needs no memory of its size.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "street_file_builder.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    (void)std::fputs("usage: make_bench_street_file OUTPUT SEGMENTS NAMES ADDRESS_BYTES\n", stderr);
    return 2;
  }
  const long segments = std::strtol(argv[2], nullptr, 10);
  const long names = std::strtol(argv[3], nullptr, 10);
  const long long address_bytes = std::strtoll(argv[4], nullptr, 10);
  if (segments < 0 || segments > 4001 || names < 1 || names > 1501 || address_bytes < 0) {
    (void)std::fputs("segments 0..4001, names 1..1501, address bytes >= 0\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    return 1;
  }
  bool ok = true;
  const Bytes front = build_v2_street_file(tables(segments, names));
  ok = ok && std::fwrite(front.data(), 1, front.size(), out) == front.size();

  // One piece of whole records, repeated; record i gets the range 100i..100i+98.
  constexpr long kPieceRecords = 4096;
  long long left = address_bytes;
  long record = 0;
  Bytes piece;
  while (ok && left > 0) {
    piece.clear();
    for (long i = 0; i < kPieceRecords; ++i, ++record) {
      const Bytes r =
          encode_v2_address({static_cast<std::int32_t>(record * 100), record % 2 == 0 ? "N" : "S",
                             static_cast<std::int32_t>(record * 100 + 98), "", "AVE"});
      piece.insert(piece.end(), r.begin(), r.end());
    }
    const std::size_t n =
        left < static_cast<long long>(piece.size()) ? static_cast<std::size_t>(left) : piece.size();
    ok = std::fwrite(piece.data(), 1, n, out) == n;
    left -= static_cast<long long>(n);
  }
  return std::fclose(out) == 0 && ok ? 0 : 1;
}
