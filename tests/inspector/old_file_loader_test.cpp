// The old street file as the inspector decodes it: every field of a file
// the test builder made, each truncation point, each refusal and each
// problem of a file the translator still reads.

#include "inspector/load/old_file_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "street_file_builder.h"
#include "watched_bytes.h"

namespace {

using namespace stinfo::common;
using namespace stinfo::load;
using namespace v2to3::format;

// The other tests change a copy of this file, so their expected texts depend on its sizes: three
// segments, two names and three address records. An address record takes 20 bytes, so the address
// area is 60 bytes long. Adding a record here changes those texts and the offsets.
V2StreetFile small_file() {
  V2StreetFile f;
  // The text after the line break must not reach the decoded title, which is expected to be "Elm
  // Grove" alone.
  f.title = "Elm Grove\r\nold notes";
  f.parameters = "2.5 1 2 3 4 5 6 7";
  // The coordinates stand in the order x1, x2, y1, y2, not as two points. The second record has
  // negative coordinates and the largest 16-bit carried word, so a wrong sign or width in the
  // decoding shows.
  f.segments = {
      {100, 300, 200, 400, 7, 0x0302}, {-5, 10, -20, 30, 65535, 0xF0F0}, {0, 0, 0, 0, 0, 0x0A0F}};
  f.names = {"ELM ST", "OAK AVE"};
  // The second record runs downwards, from 198 to 100, and has spaces inside its tags; both must
  // come through unchanged.
  f.addresses = {{100, "N", 198, "X", "ST"}, {198, " E", 100, "", "A V E"}, {0, "", 0, "", ""}};
  return f;
}

StreetContent load(const Bytes& bytes) {
  return load_old_street_file(bytes, "in.st");
}

// Joins the problems in order, one per line, so that one comparison checks their number, order and
// wording; an empty string means there are none. Notes are left out and need a check of their own.
std::string problems_of(const StreetContent& c) {
  std::string all;
  for (const Finding& p : c.problems) {
    EXPECT_EQ(p.file, "in.st");
    all += p.text + "\n";
  }
  return all;
}

TEST(OldFileLoader, DecodesEveryFieldOfABuiltFile) {
  const StreetContent c = load(build_v2_street_file(small_file()));
  EXPECT_EQ(problems_of(c), "");
  EXPECT_FALSE(c.refused);
  EXPECT_EQ(c.header, "Street File Version 2.0");
  EXPECT_EQ(c.version, "2.0");
  EXPECT_EQ(c.title, "Elm Grove");
  EXPECT_EQ(c.P1, 2.5);
  EXPECT_EQ(c.segment_count, 3);
  EXPECT_EQ(c.name_count, 2);
  ASSERT_EQ(c.old_segments.size(), 3U);
  EXPECT_EQ(c.old_segments[1].x1, -5);
  EXPECT_EQ(c.old_segments[1].x2, 10);
  EXPECT_EQ(c.old_segments[1].y1, -20);
  EXPECT_EQ(c.old_segments[1].y2, 30);
  EXPECT_EQ(c.old_segments[1].carried_word, 65535);
  EXPECT_EQ(c.old_segments[1].attributes, 0xF0F0);
  EXPECT_EQ(c.names, (std::vector<std::string>{"ELM ST", "OAK AVE"}));
  ASSERT_EQ(c.old_addresses.size(), 3U);
  EXPECT_EQ(c.old_addresses[1].first_address, 198);
  EXPECT_EQ(c.old_addresses[1].second_address, 100);
  EXPECT_STREQ(c.old_addresses[1].tag1, " E");  // as stored, not cleaned
  EXPECT_STREQ(c.old_addresses[1].tag3, "A V E");
  EXPECT_STREQ(c.old_addresses[0].tag2, "X");
  EXPECT_EQ(c.address_area_bytes, 60);
  // The bounds mix ends of different segments: the minima -5 and -20 come from the second, the
  // maxima 300 and 400 from the first. The third, all at zero, lies inside and moves nothing.
  const std::optional<SegmentBounds> span = spanned_bounds(c);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->min_x, -5);
  EXPECT_EQ(span->min_y, -20);
  EXPECT_EQ(span->max_x, 300);
  EXPECT_EQ(span->max_y, 400);
}

TEST(OldFileLoader, EveryShorterLengthNamesTheTruncatedPartAndWhereTheFileEnds) {
  const V2StreetFile f = small_file();
  const Bytes whole = build_v2_street_file(f);
  const V2Offsets o = v2_offsets(f);
  // A part ends where the next one starts, so the offset in each row is that of the following
  // part. The rows must stay in file order, because the loop below walks through them with a
  // single running length.
  const struct {
    std::size_t end;  // the part runs up to here
    const char* part;
  } parts[] = {
      {o.segment_count, "truncated header block"},
      {o.segment_table, "truncated segment count"},
      {o.name_count, "truncated segment table of 3 segments"},
      {o.name_table, "truncated street name count"},
      {o.title_block, "truncated street-name table of 2 names"},
      {o.parameter_block, "truncated title block"},
      {o.address_area, "truncated parameter block"},
  };
  // Declared outside both loops and never set back, so each length from 0 to one byte short of the
  // whole file is tried exactly once.
  std::size_t length = 0;
  for (const auto& part : parts) {
    for (; length < part.end; ++length) {
      const StreetContent c = load(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
      EXPECT_TRUE(c.refused) << length;
      // Has to stop the test here, since back() on an empty list is undefined.
      ASSERT_FALSE(c.problems.empty()) << length;
      const std::string& text = c.problems.back().text;
      // A reverse search starting at position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(text.rfind(part.part, 0), 0U) << length << ": " << text;
      // The comma closes the number: without it, a search for byte 1 would also accept byte 12.
      EXPECT_NE(text.find("the file ends at byte " + std::to_string(length) + ","),
                std::string::npos)
          << text;
    }
  }
  // Inside the address area the file is read; only the records are short.
  for (; length < whole.size(); ++length) {
    const StreetContent c = load(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    EXPECT_FALSE(c.refused) << length;
    // The division drops a record that is cut short: 19 bytes of the area give 0 records, 20 give
    // 1 and 59 give 2.
    EXPECT_EQ(c.old_addresses.size(), (length - o.address_area) / 20) << length;
  }
}

// The file stores the last index and the messages give the count, which is one more: 4001 is
// reported as 4002, and -2 as -1. An index of -1 would thus mean an empty table, the lowest count
// in the range.
TEST(OldFileLoader, WhatTheTranslatorRefuses) {
  const struct {
    std::function<void(V2StreetFile&)> change;
    const char* problem;
  } cases[] = {
      {[](V2StreetFile& f) { f.header = "Streets File Version 2.0"; },
       "not a street file: the header's first word is \"Streets\", not \"Street\""},
      {[](V2StreetFile& f) { f.header = "street File Version 2.0"; },
       "not a street file: the header's first word is \"street\", not \"Street\""},
      {[](V2StreetFile& f) { f.header = ""; },
       "not a street file: the header's first word is \"\", not \"Street\""},
      {[](V2StreetFile& f) { f.header = "Street File Version 3.0"; },
       "another version: the header's fourth word is \"3.0\", not 1.0 or 2.0"},
      {[](V2StreetFile& f) { f.header = "Street File Version"; },
       "another version: the header's fourth word is \"\", not 1.0 or 2.0"},
      {[](V2StreetFile& f) { f.segment_last_index = 4001; },
       "segment count 4002 is outside 0..4001"},
      {[](V2StreetFile& f) { f.segment_last_index = -2; }, "segment count -1 is outside 0..4001"},
      {[](V2StreetFile& f) { f.name_last_index = 1501; },
       "street name count 1502 is outside 0..1501"},
      {[](V2StreetFile& f) { f.parameters = "1.5 10 20 3 4 5 6"; },
       "the parameter block does not hold eight numbers (7 read)"},
      {[](V2StreetFile& f) { f.parameters = "scale 10 20 3 4 5 6 7"; },
       "the parameter block does not hold eight numbers (0 read)"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one case's change does not carry over into the next.
    V2StreetFile f = small_file();
    c.change(f);
    const StreetContent content = load(build_v2_street_file(f));
    EXPECT_TRUE(content.refused) << c.problem;
    // Comparing the whole text also shows that a refusal gives one problem and no follow-up ones.
    EXPECT_EQ(problems_of(content), std::string(c.problem) + "\n");
  }
}

TEST(OldFileLoader, HeaderWordsAreSplitOnEveryAsciiWhitespace) {
  V2StreetFile f = small_file();
  // Leading whitespace gives no empty first word, and the pair \r\n separates words just once, so
  // "1.0" is still the fourth word. The fifth is ignored.
  f.header = "\t Street\vFile\fVersion\r\n1.0 extra";
  const StreetContent c = load(build_v2_street_file(f));
  EXPECT_EQ(problems_of(c), "");
  EXPECT_EQ(c.version, "1.0");
}

// What the translator reads and converts all the same is a note, never a
// problem.
TEST(OldFileLoader, NotesOfAFileTheTranslatorConverts) {
  // The long header is 24 characters plus 76, so 100 like the long title, which leaves no
  // terminator in either block. The seven extra bytes follow the 60 of the three whole records,
  // hence 67.
  const struct {
    std::function<void(V2StreetFile&)> change;
    const char* note;
  } cases[] = {
      {[](V2StreetFile& f) { f.header = "Street File Version 2.0 " + std::string(76, 'x'); },
       "header block has no terminator"},
      {[](V2StreetFile& f) { f.title = std::string(100, 't'); }, "title block has no terminator"},
      // Tag 2 is not carried; a tag 1 or tag 3 without its terminator is
      // one of the conversion's changes (conversion_changes_test.cpp).
      {[](V2StreetFile& f) { f.addresses[1].tag2 = "XYZ"; }, "address 1 tag2 has no terminator"},
      {[](V2StreetFile& f) { f.address_tail = Bytes(7, 1); },
       "the address area of 67 bytes ends in a partial record of 7 bytes, which the conversion "
       "does not use"},
  };
  for (const auto& c : cases) {
    V2StreetFile f = small_file();
    c.change(f);
    const StreetContent content = load(build_v2_street_file(f));
    EXPECT_FALSE(content.refused) << c.note;
    EXPECT_EQ(problems_of(content), "") << c.note;
    // Exactly one note is expected, and the test must stop otherwise, as the next lines read the
    // first.
    ASSERT_EQ(content.notes.size(), 1U) << c.note;
    EXPECT_EQ(content.notes[0].file, "in.st");
    EXPECT_EQ(content.notes[0].text, c.note);
  }
}

TEST(OldFileLoader, TheAddressRecordsBehindTheSegmentsAreCountedNotRead) {
  V2StreetFile f = small_file();
  // Keeps the three records and appends 997 more, far beyond the three segments they could belong
  // to.
  f.addresses.resize(1000, V2Address{1, "A", 2, "B", "C"});
  f.address_tail = Bytes(13, 0xFF);
  const Bytes bytes = build_v2_street_file(f);
  const WatchedBytes watched(bytes);
  // Calls the loader directly, because the helper takes plain bytes and could not show how far the
  // reading went.
  const StreetContent c = load_old_street_file(watched, "in.st");
  const auto area = static_cast<std::int64_t>(v2_offsets(f).address_area);
  EXPECT_EQ(watched.furthest(), area + 60);  // three records of 20 bytes
  EXPECT_EQ(c.old_addresses.size(), 3U);
  // Worked out from the area's size: 20013 bytes divided by 20 gives 1000, and the 13 left over
  // are not counted.
  EXPECT_EQ(c.address_records, 1000);
  EXPECT_EQ(c.address_area_bytes, 1000 * 20 + 13);
  EXPECT_EQ(problems_of(c), "");
}

}  // namespace
