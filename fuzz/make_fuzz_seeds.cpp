// Writes the seed corpus of the street file fuzzer into a folder: valid
// files of several sizes, each of them cut inside every part, and files
// whose counts disagree with their tables.
//
//   make_fuzz_seeds FOLDER

#include <cstdio>
#include <string>
#include <vector>

#include "street_file_builder.h"

namespace {

// Builds a file with the given table sizes, one address record per segment; the values follow from
// the index alone, so each run gives the same seeds.
V2StreetFile sized(int segments, int names) {
  V2StreetFile f;
  for (int i = 0; i < segments; ++i) {
    // The cast wraps in the large file: i = 899 still gives 32763, but i = 900 gives 32800, stored
    // as -32736, so coordinates of both signs and near both limits occur.
    const auto v = static_cast<std::int16_t>(i * 37 - 500);
    f.segments.push_back({v, static_cast<std::int16_t>(-v), static_cast<std::int16_t>(v / 2), 7,
                          static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i * 0x0101)});
    // Even records carry a real first tag and odd ones a lone space, which clean_tag turns into
    // ".".
    f.addresses.push_back({i * 10, i % 2 == 0 ? "N" : " ", i * 10 + 8, "E", "AVE"});
  }
  for (int i = 0; i < names; ++i) {
    f.names.push_back("STREET " + std::to_string(i));
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fputs("usage: make_fuzz_seeds FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  int written = 0;
  // The counter is captured by reference, so it numbers the seeds from 0 and ends as the total
  // printed below.
  auto emit = [&](const Bytes& bytes) {
    write_bytes_to_file(folder + "/seed-" + std::to_string(written++), bytes);
  };

  // The last one fills both tables to their capacity.
  std::vector<V2StreetFile> files = {sized(0, 0), sized(1, 1), sized(2, 3), sized(9, 4),
                                     sized(4001, 1501)};
  V2StreetFile version1 = sized(3, 2);
  version1.header = "Street File Version 1.0\r\n";
  files.push_back(version1);
  V2StreetFile odd_tail = sized(4, 1);
  odd_tail.address_tail = {1, 2, 3, 4, 5, 6, 7};
  files.push_back(odd_tail);
  V2StreetFile no_terminators = sized(2, 2);
  no_terminators.header = "Street File Version 2.0 " + std::string(100, 'h');
  no_terminators.title = std::string(100, 't');
  no_terminators.names = {std::string(30, 'n'), std::string(30, 'm')};
  // The second record's tags hold only whitespace, so each of them is empty once cleaned.
  no_terminators.addresses = {{1, "ABC", 2, "DEF", "GHIJKL"}, {3, "  ", 4, "\t\t", "     "}};
  files.push_back(no_terminators);

  for (const V2StreetFile& f : files) {
    const Bytes whole = build_v2_street_file(f);
    emit(whole);
    const V2Offsets at = v2_offsets(f);
    // The small additions put each cut inside a part, not on its border: a count takes two bytes,
    // so + 1 leaves half of it.
    for (const std::size_t cut :
         {std::size_t{50}, at.segment_count + 1, at.segment_table + 5, at.name_count + 1,
          at.name_table + 3, at.title_block + 10, at.parameter_block + 10, at.address_area + 13}) {
      // Small files end before some of these offsets. A cut equal to the size would only repeat
      // the whole file emitted above.
      if (cut < whole.size()) {
        emit(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
      }
    }
  }

  // The tables hold two records, so the right last index is 1. -2 means a count of -1, 4000 is the
  // last index of a full segment table, 4001 is one past it, and the other two are the limits of
  // the 16-bit field.
  for (const std::int16_t last : {std::int16_t{-2}, std::int16_t{4000}, std::int16_t{4001},
                                  std::int16_t{32767}, std::int16_t{-32768}}) {
    V2StreetFile wrong = sized(2, 2);
    wrong.segment_last_index = last;
    emit(build_v2_street_file(wrong));
    // Starts again from a sound file, so only one of the two counts is wrong in each seed.
    wrong = sized(2, 2);
    wrong.name_last_index = last;
    emit(build_v2_street_file(wrong));
  }
  // The second text is one value short of eight and the third has one too many. The last has
  // eight, with a real beyond the range of a double, integers beyond a short and a hexadecimal
  // real.
  for (const char* parameters : {"", "1 2 3 4 5 6 7", "nan 1 2 inf 4 5 6 7 8",
                                 "1e999 99999 -99999 "
                                 "0x1p3 4 5 6 7"}) {
    V2StreetFile p = sized(1, 1);
    p.parameters = parameters;
    emit(build_v2_street_file(p));
  }
  std::printf("%d seeds\n", written);
  return 0;
}
