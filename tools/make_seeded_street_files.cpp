// Writes a folder of varied old-layout street files from a seed, for
// comparing two builds of the translator file by file (the Windows build
// under Wine against the Linux one, .ci/windows-checks.sh).
//
//   make_seeded_street_files FOLDER COUNT SEED
//
// Writes FOLDER/sNNN.st for NNN from 000 to COUNT - 1 and, beside each, the
// lines to type, FOLDER/sNNN.in ("sNNN" and "sNNN"). Files 000 to 010 are
// fixed: one cut short in each part the reader reads whole (header block,
// segment table, name table, title block, parameter block), a parameter
// line of seven numbers, a file of another version, one that is no street
// file, the largest tables, the largest name table without segments, and
// empty tables. The rest are drawn from the seed: table
// sizes, coordinates, texts with line ends, tabs, "%" and bytes above 127,
// tags with blanks or no terminator, titles over 84 characters, fewer or
// more address records than segments, a partial last record. The same seed
// always gives the same files.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "street_file_builder.h"

namespace {

constexpr const char* kUsage =
    "usage: make_seeded_street_files FOLDER COUNT SEED\n"
    "  COUNT 11 to 9999 files; SEED a whole number.\n";

constexpr int kFixedFiles = 11;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // A whole number from 0 to bound - 1.
  long below(long bound) { return static_cast<long>(next() % static_cast<std::uint64_t>(bound)); }
  bool one_in(long n) { return below(n) == 0; }

 private:
  std::uint64_t state_;
};

// Bytes a text of a street file may hold: mostly letters and blanks, now
// and then a line end, a tab, a "%" or a byte above 127.
constexpr char kOdd[] = {'\r', '\n', '\t', '%', ' ', '.', '\xe9', '\xa0', '\x7f'};

std::string random_text(Random& random, long longest) {
  std::string text;
  const long length = random.below(longest + 1);
  for (long i = 0; i < length; ++i) {
    if (random.one_in(12)) {
      text += kOdd[random.below(sizeof kOdd)];
    } else {
      text += static_cast<char>(random.one_in(5) ? ' ' : 'A' + random.below(26));
    }
  }
  return text;
}

// A tag of a field of width bytes: often empty, blank or short, now and
// then filling the field with no terminator.
std::string random_tag(Random& random, long width) {
  return random_text(random, random.one_in(8) ? width : width - 1);
}

std::int16_t random_coordinate(Random& random) {
  return static_cast<std::int16_t>(random.below(65536) - 32768);
}

V2StreetFile random_file(Random& random) {
  V2StreetFile f;
  if (random.one_in(10)) {
    f.header = "Street File Version 1.0";
  }
  const long segments = random.one_in(20) ? random.below(4002) : random.below(300);
  const long names = random.one_in(20) ? random.below(1502) : random.below(60);
  for (long i = 0; i < segments; ++i) {
    f.segments.push_back({random_coordinate(random), random_coordinate(random),
                          random_coordinate(random), random_coordinate(random),
                          static_cast<std::uint16_t>(random.below(65536)),
                          static_cast<std::uint16_t>(random.below(65536))});
  }
  for (long i = 0; i < names; ++i) {
    f.names.push_back(random_text(random, random.one_in(10) ? 30 : 25));
  }
  f.title = random_text(random, random.one_in(4) ? 100 : 60);
  if (random.one_in(3)) {
    f.title += "\r\n";
  }
  f.parameters = std::to_string(random.below(100000) - 50000) + "." +
                 std::to_string(random.below(100)) + " 1 2 3 4 5 6 7";
  if (random.one_in(4)) {
    f.parameters += "\r\n";
  }
  long records = segments;
  if (random.one_in(5)) {
    records = random.below(segments + 20);
  }
  for (long i = 0; i < records; ++i) {
    f.addresses.push_back({static_cast<std::int32_t>(random.next()), random_tag(random, 3),
                           static_cast<std::int32_t>(random.next()), random_tag(random, 3),
                           random_tag(random, 6)});
  }
  if (random.one_in(6)) {
    f.address_tail.resize(static_cast<std::size_t>(random.below(20)), 0x5A);
  }
  return f;
}

// A small sound file, cut at its parts or changed to be refused.
Bytes fixed_file(int number) {
  V2StreetFile f;
  f.segments = {{10, 20, 30, 40, 1, 0x0102}, {-5, 5, -6, 6, 0, 0x0001}};
  f.names = {"MAIN ST", "ELM AVE"};
  f.title = "Fixed map\r\n";
  f.addresses = {{100, "N", 198, "X", "ST"}, {1, " ", 2, "", " RD "}};
  if (number == 5) {
    f.parameters = "1.5 1 2 3 4 5 6";
  } else if (number == 6) {
    f.header = "Street File Version 3.0";
  } else if (number == 7) {
    f.header = "Parking lots of 1998";
  } else if (number == 8) {
    f.segments.resize(4001, {1, 2, 3, 4, 5, 6});
    f.names.resize(1501, "LAST NAME");
    f.addresses.resize(4001, {7, "S", 8, "", "AVE"});
  } else if (number == 9) {
    f.segments.clear();
    f.addresses.clear();
    f.names.resize(1501, "ONLY NAMES");
  } else if (number == 10) {
    f = V2StreetFile{};
  }
  Bytes whole = build_v2_street_file(f);
  const V2Offsets at = v2_offsets(f);
  const std::size_t cuts[] = {50, at.segment_table + 13, at.name_table + 31, at.title_block + 99,
                              at.parameter_block + 99};
  if (number < 5) {
    return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cuts[number]));
  }
  return whole;
}

bool parse_number(const char* text, long long* value) {
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0' && *value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  long long count = 0;
  long long seed = 0;
  if (argc != 4 || argv[1][0] == '-' || !parse_number(argv[2], &count) ||
      !parse_number(argv[3], &seed) || count < kFixedFiles || count > 9999) {
    (void)std::fputs(kUsage, stderr);
    return 2;
  }
  Random random(static_cast<std::uint64_t>(seed));
  for (int i = 0; i < count; ++i) {
    char base[16];
    (void)std::snprintf(base, sizeof base, "s%03d", i);
    const std::string path = std::string(argv[1]) + "/" + base;
    const Bytes bytes = i < kFixedFiles ? fixed_file(i) : build_v2_street_file(random_file(random));
    const std::string typed = std::string(base) + "\n" + base + "\n";
    if (!write_bytes_to_file(path + ".st", bytes) ||
        !write_bytes_to_file(path + ".in", Bytes(typed.begin(), typed.end()))) {
      (void)std::fprintf(stderr, "make_seeded_street_files: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
