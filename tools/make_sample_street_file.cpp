// Writes the bundled sample: a small street grid in the old single-file
// layout, as a mapping package of that time would have stored it.
//
//   make_sample_street_file OUTPUT
//
// Six avenues run north to south and five streets west to east; every
// block between two crossings is one segment with its address range.

#include <cstdio>
#include <string>

#include "street_file_builder.h"

namespace {

constexpr int kAvenues = 6;
constexpr int kStreets = 5;
constexpr int kBlock = 400;  // grid units between crossings
constexpr int kOrigin = 12000;

const char* const kAvenueNames[kAvenues] = {"WASHINGTON", "ADAMS",  "JEFFERSON",
                                            "MADISON",    "MONROE", "JACKSON"};
const char* const kStreetNames[kStreets] = {"1ST", "2ND", "3RD", "4TH", "5TH"};

V2StreetFile sample() {
  V2StreetFile f;
  f.header = "Street File Version 2.0";
  f.title = "Springfield Heights - downtown grid\r\n";
  f.parameters = "0.25 1 3 12000.0 12000.0 14000.0 13600.0 1.0\r\n";
  for (const char* name : kAvenueNames) {
    f.names.push_back(std::string(name) + " AVE");
  }
  for (const char* name : kStreetNames) {
    f.names.push_back(std::string(name) + " ST");
  }
  // Avenues: segments from south to north, kind 1 (arterial), even
  // addresses rising northward, one range of 100 a block.
  for (int a = 0; a < kAvenues; ++a) {
    for (int s = 0; s + 1 < kStreets; ++s) {
      const auto x = static_cast<std::int16_t>(kOrigin + a * kBlock);
      f.segments.push_back({x, x, static_cast<std::int16_t>(kOrigin + s * kBlock),
                            static_cast<std::int16_t>(kOrigin + (s + 1) * kBlock),
                            static_cast<std::uint16_t>(a), 0x0101});
      f.addresses.push_back({100 * (s + 1), "N", 100 * (s + 1) + 98, "", "AVE"});
    }
  }
  // Streets: west to east, kind 0 (local), the first street one-way
  // (subkind 2); addresses falling eastward on the 4TH to show a reversed
  // range, and a block of the 5TH without numbers.
  for (int s = 0; s < kStreets; ++s) {
    for (int a = 0; a + 1 < kAvenues; ++a) {
      const auto y = static_cast<std::int16_t>(kOrigin + s * kBlock);
      f.segments.push_back({static_cast<std::int16_t>(kOrigin + a * kBlock),
                            static_cast<std::int16_t>(kOrigin + (a + 1) * kBlock), y, y,
                            static_cast<std::uint16_t>(kAvenues + s),
                            static_cast<std::uint16_t>(s == 0 ? 0x0200 : 0x0000)});
      const int low = 100 * (a + 1);
      if (s == 4 && a == 2) {
        f.addresses.push_back({0, "", 0, "", ""});
      } else if (s == 3) {
        f.addresses.push_back({low + 99, "E", low + 1, "", " ST "});
      } else {
        f.addresses.push_back({low + 1, "E", low + 99, "", "ST"});
      }
    }
  }
  // A footpath through the park: kind 2.
  f.segments.push_back({kOrigin + 2 * kBlock + 50, kOrigin + 3 * kBlock - 50, kOrigin + kBlock + 50,
                        kOrigin + 2 * kBlock - 50, 0, 0x0002});
  f.addresses.push_back({0, "", 0, "", "PATH"});
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    const bool asked = argc == 2 && std::string(argv[1]) == "--help";
    (void)std::fputs(
        "usage: make_sample_street_file OUTPUT\n"
        "Writes the bundled sample street file (version 2.0) to OUTPUT.\n",
        asked ? stdout : stderr);
    return asked ? 0 : 2;
  }
  return write_bytes_to_file(argv[1], build_v2_street_file(sample())) ? 0 : 1;
}
