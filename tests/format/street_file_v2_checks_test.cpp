// The checks an old street file must pass, on the texts and counts the
// reader and the loader hand them.

#include "format/street_file_v2_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace v2to3::format;

// Holds the checks of an old street file to tables of cases: the words of its header text, a
// record count against a table's capacity, and the numbers of its parameter line. Each test walks
// its own table and shares nothing with the others, so a new case is one more row. The inputs are
// plain texts and counts, with no file opened, and a failure prints the row's input.
TEST(V2HeaderCheck, TheFirstWordIsStreetAndTheFourthAVersionRead) {
  // 19 characters, 77 blanks and 3 more make the 99. The long run of blanks must count as one
  // separator, or 1.0 would not be found as the fourth word.
  const std::string longest = "Street File Version" + std::string(77, ' ') + "1.0";  // 99
  const struct {
    std::string text;
    V2HeaderVerdict verdict;
    const char* first;
    const char* version;
  } cases[] = {
      {"Street File Version 2.0", V2HeaderVerdict::kAccepted, "Street", "2.0"},
      {"Street File Version 1.0", V2HeaderVerdict::kAccepted, "Street", "1.0"},
      {" \t\n\v\f\rStreet\tFile\rVersion\f2.0\r\n", V2HeaderVerdict::kAccepted, "Street", "2.0"},
      {"Street a b 2.0 and more words", V2HeaderVerdict::kAccepted, "Street", "2.0"},
      {longest, V2HeaderVerdict::kAccepted, "Street", "1.0"},
      {"Street File Version 3.0", V2HeaderVerdict::kOtherVersion, "Street", "3.0"},
      {"Street File Version 2.00", V2HeaderVerdict::kOtherVersion, "Street", "2.00"},
      {"Street File Version", V2HeaderVerdict::kOtherVersion, "Street", ""},
      {"Street", V2HeaderVerdict::kOtherVersion, "Street", ""},
      {"STREET File Version 2.0", V2HeaderVerdict::kNotStreetFile, "STREET", "2.0"},
      {"Streets File Version 2.0", V2HeaderVerdict::kNotStreetFile, "Streets", "2.0"},
      // A byte from 128 up (here 0xA0) is no whitespace.
      {"Street\240File Version 2.0 x", V2HeaderVerdict::kNotStreetFile, "Street\240File", "x"},
      {"", V2HeaderVerdict::kNotStreetFile, "", ""},
      {"   ", V2HeaderVerdict::kNotStreetFile, "", ""},
  };
  for (const auto& c : cases) {
    const V2HeaderCheck check = check_v2_header(c.text.c_str());
    // The first word decides before the version does: STREET with 2.0 is no street file, while
    // Street with no version at all is one of another version.
    EXPECT_EQ(check.verdict, c.verdict) << '"' << c.text << '"';
    // Both words are compared for refused texts too; a word the text lacks comes back as an empty
    // string, not as null.
    EXPECT_STREQ(check.first_word, c.first) << '"' << c.text << '"';
    EXPECT_STREQ(check.version_word, c.version) << '"' << c.text << '"';
  }
}

TEST(V2Counts, ACountFitsFromZeroToTheCapacity) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  const struct {
    std::int64_t count;
    std::size_t capacity;
    bool fits;
  } cases[] = {
      {0, kSegmentCapacity, true},  // an empty table: last index -1
      {4001, kSegmentCapacity, true},
      {4002, kSegmentCapacity, false},
      {1501, kNameCapacity, true},
      {1502, kNameCapacity, false},
      {-1, kNameCapacity, false},  // last index -2
      {-32767, kSegmentCapacity, false},
      {32768, kSegmentCapacity, false},  // last index 32767
      {std::numeric_limits<std::int64_t>::min(), kSegmentCapacity, false},
      {kMost, static_cast<std::size_t>(kMost), true},
      {0, 0, true},
      {1, 0, false},
  };
  for (const auto& c : cases) {
    // A count fits when 0 <= count <= capacity. It has to be compared at its full 64 bits: the low
    // 32 bits of the smallest value are all zero, so a narrowed count would pass as 0.
    EXPECT_EQ(count_fits_capacity(c.count, c.capacity), c.fits) << c.count << " of " << c.capacity;
  }
}

TEST(V2Parameters, TheBlockMustGiveAllEightNumbers) {
  const struct {
    const char* text;
    bool complete;
  } cases[] = {
      {"1.5 10 20 3 4 5 6 7", true}, {"1.5 10 20 3 4 5 6 7 8", true},  // a ninth is not read
      {"1.5 10 20 3 4 5 6", false},  {"1.5 x 20 3 4 5 6 7", false},   {"", false},
  };
  for (const auto& c : cases) {
    // The row with x holds only seven numbers, so it falls short of eight like the row that ends
    // early.
    EXPECT_EQ(is_complete_parameter_line(scan_parameter_line(c.text)), c.complete) << c.text;
  }
}

}  // namespace
