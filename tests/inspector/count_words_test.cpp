// Counts in stinfo's messages: the noun singular where the count is 1,
// in the helper and in the messages of a file of one of each.

#include "inspector/common/count_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "inspector/load/old_file_loader.h"
#include "inspector/report/summary_report.h"
#include "street_file_builder.h"

namespace {

using namespace stinfo::common;
using namespace stinfo::load;
using namespace stinfo::report;

// Checks that a count of exactly 1 takes the singular noun, first in the helper alone and then in
// the messages that use it. For the messages, a file with one segment, one name and one address
// record is built in memory and loaded, once cut short inside each table and once whole. The texts
// are taken from the loader's problems and notes and from the summary.
TEST(CountWords, OneAloneIsSingular) {
  const struct {
    std::int64_t n;
    const char* text;
  } cases[] = {{0, "0 records"},   {1, "1 record"},    {2, "2 records"},
               {-1, "-1 records"}, {11, "11 records"}, {21, "21 records"}};
  // Only 1 itself is singular: -1, 11 and 21 take the plural.
  for (const auto& c : cases) {
    EXPECT_EQ(count_words(c.n, "record", "records"), c.text);
  }
  EXPECT_EQ(count_words(std::size_t{1}, "segment", "segments"), "1 segment");
  EXPECT_EQ(count_words(std::size_t{3}, "segment", "segments"), "3 segments");
}

// One segment, one name, one address record, and one byte after it.
V2StreetFile one_of_each() {
  V2StreetFile f;
  f.segments = {{100, 300, 200, 400, 0, 0x0100}};
  f.names = {"ELM ST"};
  f.addresses = {{150, "N", 150, "", "ST"}};
  // The extra byte makes the address area 20 + 1 = 21 bytes, which leaves a partial record of one
  // byte.
  f.address_tail = {0x41};
  return f;
}

std::string first_problem(const Bytes& bytes) {
  const StreetContent c = load_old_street_file(bytes, "in.st");
  return c.problems.empty() ? "" : c.problems.front().text;
}

TEST(CountWords, AFileOfOneOfEachIsCountedInTheSingular) {
  const V2StreetFile f = one_of_each();
  const Bytes whole = build_v2_street_file(f);
  const V2Offsets o = v2_offsets(f);
  const struct {
    // One byte past the start of a table: its count has been read as 1, but the record is not
    // whole.
    std::size_t length;
    const char* start;
  } truncated[] = {
      {o.segment_table + 1, "truncated segment table of 1 segment: "},
      {o.name_table + 1, "truncated street-name table of 1 name: "},
  };
  for (const auto& t : truncated) {
    // rfind from position 0 finds the text only at the very start, so the row fixes the message's
    // beginning and leaves its end open.
    EXPECT_EQ(first_problem(Bytes(whole.begin(), whole.begin() + static_cast<long>(t.length)))
                  .rfind(t.start, 0),
              0U)
        << first_problem(Bytes(whole.begin(), whole.begin() + static_cast<long>(t.length)));
  }
  const StreetContent content = load_old_street_file(whole, "in.st");
  // Must hold before notes[0] is read, and shows that the whole file gives no other note.
  ASSERT_EQ(content.notes.size(), 1U);
  EXPECT_EQ(content.notes[0].text,
            "the address area of 21 bytes ends in a partial record of 1 byte, which the "
            "conversion does not use");
  std::ostringstream summary;
  write_summary(content, summary);
  // The line breaks at both ends pin the complete line, so a plural "segments" would not match.
  EXPECT_NE(summary.str().find("\naddresses:      1 record for 1 segment\n"), std::string::npos)
      << summary.str();
}

}  // namespace
