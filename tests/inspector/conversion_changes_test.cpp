// The conversion's changes to an old file: each rule alone on a built file
// that gives it something, none on a file that gives none, the same
// entries in the JSON, and the sum over several files.

#include "inspector/report/conversion_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "inspector/load/old_file_loader.h"
#include "inspector/report/json_document.h"
#include "street_file_builder.h"

namespace {

using namespace stinfo::common;
using namespace stinfo::load;
using namespace stinfo::report;

// A file the conversion carries whole: equal range ends, tags without
// blanks, no tag 2, a short title, a parameter line of P1 and zeros,
// kinds 0 to 2 with no other bit, one address record per segment.
V2StreetFile unchanged_file() {
  V2StreetFile f;
  f.title = "Elm Grove";
  f.parameters = "2.5 0 0 0 0 0 0 0";
  // The low four bits hold kinds 0, 1 and 2. Beyond them only bits 8 and 9 are set, which no rule
  // reports.
  f.segments = {{100, 300, 200, 400, 0, 0x0100}, {-5, 10, -20, 30, 1, 0x0201}, {0, 5, 0, 5, 1, 2}};
  f.names = {"ELM ST", "OAK AVE"};
  // A record is first address, tag 1, second address, tag 2, tag 3. With both ends equal the
  // address rule changes nothing.
  f.addresses = {{150, "N", 150, "", "ST"}, {0, "E", 0, "", "AVE"}, {7, "W", 7, "", "RD"}};
  return f;
}

StreetContent load(const V2StreetFile& f) {
  // The file goes through the builder's bytes and the real loader, so the tests cover what the
  // loader keeps as well as the rules.
  return load_old_street_file(build_v2_street_file(f), "in.st");
}

std::string lines_of(const StreetContent& content) {
  std::ostringstream out;
  // Three steps: the content is counted, the counts become entries, and each entry becomes a line
  // starting with "change: ". No entries give an empty text.
  write_change_lines(conversion_changes(conversion_counts(content)), out);
  return out.str();
}

TEST(ConversionChanges, AFileCarriedWholeHasNone) {
  const StreetContent content = load(unchanged_file());
  EXPECT_EQ(lines_of(content), "");
  std::ostringstream json;
  write_json(content, json);
  // The key must be there even without changes: a missing one would read as null, which does not
  // equal an empty array.
  EXPECT_EQ(nlohmann::json::parse(json.str())["conversion_changes"], nlohmann::json::array());
}

TEST(ConversionChanges, EachRuleAloneGivesItsEntry) {
  const struct {
    const char* rule;
    std::function<void(V2StreetFile&)> change;
    const char* line;
    int count;
    int empty_tags = -1;  // the second number of tag_blanks_removed; -1: none
  } cases[] = {
      {"tag2_not_carried",
       [](V2StreetFile& f) {
         f.addresses[0].tag2 = "X";
         // The blank in this tag adds no tag_blanks_removed entry, since that rule looks at tags 1
         // and 3 only.
         f.addresses[2].tag2 = " Y";
       },
       "tag 2 not empty in 2 address records: not carried", 2},
      {"tag_blanks_removed", [](V2StreetFile& f) { f.addresses[1].tag3 = "A V"; },
       "blanks removed from tag 1 or tag 3 in 1 record", 1, 0},
      {"tag_blanks_removed", [](V2StreetFile& f) { f.addresses[0].tag1 = ""; },
       "1 empty tag written as \".\"", 0, 1},
      {"tag_blanks_removed",
       [](V2StreetFile& f) {
         // One blank counts twice: the record had a blank removed, and the tag left empty is
         // written as ".". With the empty tag 3 below that gives 1 record and 2 empty tags.
         f.addresses[0].tag1 = " ";
         f.addresses[2].tag3 = "";
       },
       "blanks removed from tag 1 or tag 3 in 1 record, and 2 empty tags written as \".\"", 1, 2},
      {"tags_cut",
       [](V2StreetFile& f) {
         f.addresses[0].tag1 = "ABC";
         // Both tags of this record are cut, yet it counts once, because the rule counts records:
         // 2 with the one below.
         f.addresses[0].tag3 = "ABCDEF";
         f.addresses[2].tag3 = "STREET";
       },
       "tags with no terminator in their width, cut one shorter, in 2 records", 2},
      {"names_cut", [](V2StreetFile& f) { f.names[1] = std::string(30, 'N'); },
       "names with no terminator in their 30 bytes, cut to 29 characters: 1", 1},
      {"title_cut_at_return", [](V2StreetFile& f) { f.title = "Elm Grove\r\nold notes"; },
       "the title cut at its carriage return", 1},
      {"title_cut", [](V2StreetFile& f) { f.title = std::string(90, 'T'); },
       "the title of 90 characters cut to 84", 1},
      {"address_ranges_split",
       [](V2StreetFile& f) {
         // 150 to 198 has unequal ends, so the smaller one is raised and the record counts as
         // changed.
         f.addresses[0].second_address = 198;
         f.addresses[1].first_address = -1;  // -1..0 becomes 0..0
       },
       "the address rule (one range becomes a left and a right one, the smaller end raised by "
       "one) changed the ends of 2 records",
       2},
      {"old_kinds_merged",
       [](V2StreetFile& f) {
         // The low four bits are 3 here and 15 below, and the text lists both kinds in rising
         // order. Bit 8 is set in the base file too and adds no entry.
         f.segments[0].attributes = 0x0103;
         f.segments[2].attributes = 0x000F;
       },
       "old kinds 3 to 15 in 2 segments, all written as kind 12 (old kinds 3, 15)", 2},
      {"attribute_bits_dropped",
       [](V2StreetFile& f) {
         f.segments[0].attributes = 0x1000;
         // Bit 4 is set beside kind 1. The kinds stay below 3 in both segments, so
         // old_kinds_merged stays silent.
         f.segments[1].attributes = 0x0011;
       },
       "attribute bits 4-7 or 12-15 set in 2 segments: not carried", 2},
      {"parameters_not_carried", [](V2StreetFile& f) { f.parameters = "2.5 0 0 0 0 0 0 0.5"; },
       "the seven numbers of the parameter line after the first: not carried", 1},
      {"one_segment_box",
       [](V2StreetFile& f) {
         // Segments and addresses shrink together; a spare address record would bring in
         // addresses_not_used as a second entry.
         f.segments.resize(1);
         f.addresses.resize(1);
       },
       "one segment: the bounds become the fixed box 15000/15000-16000/16000", 1},
      {"segments_without_address", [](V2StreetFile& f) { f.addresses.resize(1); },
       "2 segments without an address record", 2},
      {"addresses_not_used", [](V2StreetFile& f) { f.addresses.resize(4, f.addresses[0]); },
       "1 address record after the last segment's, not used", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case changes a fresh copy, so no change reaches the next one.
    V2StreetFile f = unchanged_file();
    c.change(f);
    const StreetContent content = load(f);
    ASSERT_FALSE(content.refused);
    std::string expected = "change: ";
    expected += c.line;
    expected += '\n';
    // The whole text is compared, so an entry from any other rule fails the case as well.
    EXPECT_EQ(lines_of(content), expected);
    // The old file's notes no longer say it.
    EXPECT_TRUE(content.notes.empty()) << content.notes[0].text;
    std::ostringstream json;
    write_json(content, json);
    const nlohmann::json changes = nlohmann::json::parse(json.str())["conversion_changes"];
    // Stops the test before changes[0], because reading a const array past its end is undefined.
    ASSERT_EQ(changes.size(), 1U);
    EXPECT_EQ(changes[0]["rule"], c.rule);
    EXPECT_EQ(changes[0]["text"], c.line);
    // Counts the records that had blanks removed, so it is 0 for the file whose only change is an
    // empty tag.
    EXPECT_EQ(changes[0]["count"], c.count);
    if (c.empty_tags >= 0) {
      EXPECT_EQ(changes[0]["empty_tags"], c.empty_tags);
    } else {
      EXPECT_FALSE(changes[0].contains("empty_tags"));
    }
  }
}

TEST(ConversionChanges, ARefusedFileAndASetHaveNone) {
  V2StreetFile f = unchanged_file();
  f.addresses[0].tag2 = "X";
  // The tag 2 set above would give an entry in an accepted file; this version makes the loader
  // refuse it, so nothing may be reported.
  f.header = "Street File Version 3.0";
  EXPECT_EQ(lines_of(load(f)), "");
  StreetContent set;
  // Only the format is set, so this alone must keep the old file's rules away.
  set.format = StreetFormat::kNewSet;
  EXPECT_EQ(lines_of(set), "");
}

TEST(ConversionChanges, TheSumOverFilesAddsEveryCount) {
  V2StreetFile a = unchanged_file();
  a.addresses[0].tag2 = "X";
  a.title = std::string(90, 'T');
  a.segments[0].attributes = 0x0004;
  V2StreetFile b = unchanged_file();
  b.addresses[1].tag2 = "Y";
  b.addresses[2].tag2 = "Z";
  // Two cut titles have no single length to report, so the summed text gives their number, 2,
  // instead of the 90 and 95 characters.
  b.title = std::string(95, 'T');
  // Kind 9 joins kind 4 of the first file: the segment counts add up to 2 and the two sets of
  // kinds merge into one list.
  b.segments[1].attributes = 0x0009;
  ConversionCounts total;
  // Adds into total, which starts with empty counts; the text is made once, after both files.
  add_counts(total, conversion_counts(load(a)));
  add_counts(total, conversion_counts(load(b)));
  std::ostringstream out;
  write_change_lines(conversion_changes(total), out);
  EXPECT_EQ(out.str(),
            "change: tag 2 not empty in 3 address records: not carried\n"
            "change: titles longer than 84 characters cut to 84: 2\n"
            "change: old kinds 3 to 15 in 2 segments, all written as kind 12 (old kinds 4, 9)\n");
}

}  // namespace
