// The version 3.0 set as the inspector decodes it, from sets the tests
// build byte by byte: every field, each problem with the file it is in,
// and what the translator writes that is no problem.

#include "inspector/load/set_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "street_set_builder.h"
#include "watched_bytes.h"

using namespace std::string_literals;

namespace {

using namespace stinfo::common;
using namespace stinfo::load;

// Index m stands for the same member in every array of three here: the names, the byte buffers,
// the sources and the SetMembers. The name given here is what a finding's text begins with in
// lines(), as in "t.st1: ...".
const char* const kFiles[3] = {"t.st1", "t.st2", "t.st3"};

// A set without problems or notes, which the tests alter one piece at a time. Its sizes recur in
// the expected texts: 300 header bytes and 3 segments of 14 make 342 for .st1, 3 address records
// of 34 make 402 for .st2, and 2 names of 30 make 360 for .st3.
V3Set small_set() {
  V3Set s;
  s.title = "Elm Grove";
  s.p1 = 2.5;
  s.segments = {
      {100, 200, 300, 400, 7, 0x033B}, {-5, -20, 10, 30, 65535, 0x0301}, {0, 0, 0, 0, 0, 0x03AC}};
  // The exact span of the segments: the minimum comes from segment 1, (-5, -20), and the maximum
  // from segment 0, (300, 400). Moving any side inwards by 1 leaves a segment outside, so a change
  // to the segments' coordinates may need one here too.
  s.bounds[0] = -5;
  s.bounds[1] = -20;
  s.bounds[2] = 300;
  s.bounds[3] = 400;
  // The second record's tags keep stale bytes behind their terminators, as
  // the translator leaves them.
  s.addresses = {{101, 198, 102, 199, "N", "N", "ST", "ST"},
                 {198, 101, 199, 102, "E\0W"s, "E\0W"s, "AVE\0ND"s, "AVE\0ND"s},
                 {0, 0, 0, 0, ".", ".", ".", "."}};
  s.names = {"ELM ST", "OAK AVE"};
  return s;
}

using Change = std::function<void(Bytes (&)[3])>;

// Builds the three files, lets the change edit their raw bytes, and loads them as one set. The
// change can make damage that V3Set cannot express, such as a cut file or a nonzero gap byte.
StreetContent load(const V3Set& s, const Change& change = {}) {
  Bytes bytes[3] = {build_st1(s), build_st2(s), build_st3(s)};
  // Must come before the sources are built from the buffers, since a change may resize a buffer as
  // well as overwrite bytes in it.
  if (change) {
    change(bytes);
  }
  const MemoryBytes sources[3] = {MemoryBytes(bytes[0]), MemoryBytes(bytes[1]),
                                  MemoryBytes(bytes[2])};
  SetMember members[3];
  for (std::size_t m = 0; m < 3; ++m) {
    members[m].file = kFiles[m];
    members[m].source = &sources[m];
  }
  return load_street_set("t", members);
}

// Joins findings in their order, one per line, so that one string comparison checks their number,
// order, file and wording. An empty result means no findings at all.
std::string lines(const std::vector<Finding>& findings) {
  std::string all;
  for (const Finding& f : findings) {
    all += f.file + ": " + f.text + "\n";
  }
  return all;
}

TEST(SetLoader, DecodesEveryFieldOfABuiltSet) {
  const StreetContent c = load(small_set());
  EXPECT_EQ(lines(c.problems), "");
  EXPECT_EQ(lines(c.notes), "");
  EXPECT_EQ(c.identities[1], "STREET FILE2");
  EXPECT_EQ(c.versions[2], "V3.0");
  EXPECT_EQ(c.title, "Elm Grove");
  EXPECT_EQ(c.P1, 2.5);
  EXPECT_EQ(c.segment_count, 3);
  // Asserted, not expected, because the lines below index the vector and a shorter one must end
  // the test first.
  ASSERT_EQ(c.new_segments.size(), 3U);
  EXPECT_EQ(c.new_segments[1].x1, -5);
  EXPECT_EQ(c.new_segments[1].y1, -20);
  EXPECT_EQ(c.new_segments[1].x2, 10);
  EXPECT_EQ(c.new_segments[1].y2, 30);
  EXPECT_EQ(c.new_segments[1].carried_word, 65535);
  EXPECT_EQ(c.new_segments[1].flags, 0x0301);
  // Segment 0 has flags 0x033B: the low four bits, 0xB, give kind 11, and the next four give
  // subkind 3.
  EXPECT_EQ(segment_kind(c, 0), 11);
  EXPECT_EQ(segment_subkind(c, 0), 3);
  ASSERT_EQ(c.new_addresses.size(), 3U);
  EXPECT_EQ(c.new_addresses[1].left_from, 198);
  EXPECT_EQ(c.new_addresses[1].right_to, 102);
  // The record holds "E", a terminator and a stale "W". The decoded tag ends at the terminator,
  // and the stale byte raises no problem, as the empty list above shows.
  EXPECT_STREQ(c.new_addresses[1].left_tag1, "E");
  EXPECT_STREQ(c.new_addresses[1].right_tag3, "AVE");
  EXPECT_EQ(c.names, (std::vector<std::string>{"ELM ST", "OAK AVE"}));
  ASSERT_TRUE(c.stored_bounds);
  EXPECT_EQ(c.stored_bounds->max_y, 400);
}

TEST(SetLoader, ProblemsNameTheirFile) {
  // The expected text is the whole list of problems, so a case also fails when its change raises a
  // second finding that it does not name.
  const struct {
    std::function<void(V3Set&)> change;
    std::string problems;
  } cases[] = {
      {[](V3Set& s) { s.identities[0] = "STREET FILE9"; },
       "t.st1: identity \"STREET FILE9\", not \"STREET FILE1\"\n"},
      {[](V3Set& s) { s.versions[2] = "V2.0"; }, "t.st3: version \"V2.0\", not \"V3.0\"\n"},
      {[](V3Set& s) { s.identities[1] = std::string(40, 'S'); },
       "t.st2: the header's identity has no terminator\n"
       "t.st2: identity \"" +
           std::string(39, 'S') + "\", not \"STREET FILE2\"\n"},
      {[](V3Set& s) { s.title = std::string(85, 'T'); },
       "t.st1: the header's map_title has no terminator\n"},
      {[](V3Set& s) { s.segments[1].flags = 0x0300; },
       "t.st1: segment 1 flags 0x0300: no version 2.0 kind gives these bits\n"},
      {[](V3Set& s) { s.segments[2].flags = 0x0701; },
       "t.st1: segment 2 flags 0x0701: no version 2.0 kind gives these bits\n"},
      {[](V3Set& s) { s.segments[0].flags = 0x0201; },
       "t.st1: segment 0 flags 0x0201: no version 2.0 kind gives these bits\n"},
      {[](V3Set& s) { s.bounds[2] = 299; },
       "t.st1: the stored bounds (-5, -20) to (299, 400) do not contain the segments, which span "
       "(-5, -20) to (300, 400)\n"},
      {[](V3Set& s) { s.segment_last_index = 3; },
       "t.st1: file size 342 does not match its header: 4 segments of 14 bytes take 356 bytes\n"},
      {[](V3Set& s) { s.segment_last_index = 4001; },
       "t.st1: segment count 4002 is outside 0..4001\n"
       "t.st1: file size 342 does not match its header: 4002 segments of 14 bytes take 56328 "
       "bytes\n"},
      {[](V3Set& s) { s.name_last_index = 0; },
       "t.st3: file size 360 does not match its header: 1 name of 30 bytes takes 330 bytes\n"},
      {[](V3Set& s) {
         // The header holds the last index, not the count, so 0 declares one segment and the
         // expected size is 300 + 14 = 314, while the file still has 342 bytes.
         s.segment_last_index = 0;
         // Cut to match the one declared segment. Three records left here would add the problem of
         // more address records than segments.
         s.addresses.resize(1);
       },
       "t.st1: file size 342 does not match its header: 1 segment of 14 bytes takes 314 bytes\n"},
      {[](V3Set& s) { s.name_last_index = -1; },
       "t.st3: file size 360 does not match its header: 0 names of 30 bytes take 300 bytes\n"},
      {[](V3Set& s) { s.names[0] = std::string(30, 'N'); }, "t.st3: name 0 has no terminator\n"},
      {[](V3Set& s) { s.addresses[0].right_tag1 = "ABC"; },
       "t.st2: address 0 right_tag1 has no terminator\n"},
      {[](V3Set& s) { s.addresses.push_back({}); },
       "t.st2: 4 address records for 3 segments: more records than segments\n"},
  };
  for (const auto& c : cases) {
    // A fresh set for each case, so that no change carries over into the next one.
    V3Set s = small_set();
    c.change(s);
    EXPECT_EQ(lines(load(s).problems), c.problems);
  }
}

// Bytes the translator always writes as 0, outside every text field: one
// problem per file, with how many and the first.
TEST(SetLoader, BytesTheFormatKeepsZeroThatAreNot) {
  const struct {
    std::size_t file;
    // Counted from the start of the file. Those from 300 on fall in segment records: 300 + 14 * 1
    // + 11 = 325 is the second byte of segment 1's reserved word. The last case sets three bytes
    // but expects two segments, because these problems are counted by segment and not by byte.
    std::vector<std::size_t> offsets;
    std::string problems;
  } cases[] = {
      {0, {120}, "t.st1: 1 header byte outside the fields is not 0: offset 120\n"},
      {0,
       {123, 140, 180, 299},
       "t.st1: 4 header bytes outside the fields are not 0, the first at offset 123\n"},
      {0, {167}, "t.st1: 1 header byte outside the fields is not 0: offset 167\n"},
      {0, {176}, "t.st1: 1 header byte outside the fields is not 0: offset 176\n"},
      {1,
       {60, 299},
       "t.st2: 2 header bytes outside the fields are not 0, the first at offset 60\n"},
      {1, {50}, "t.st2: 1 header byte outside the fields is not 0: offset 50\n"},
      {2, {54}, "t.st3: 1 header byte outside the fields is not 0: offset 54\n"},
      {2, {299}, "t.st3: 1 header byte outside the fields is not 0: offset 299\n"},
      {0,
       {300 + 14 * 1 + 11},
       "t.st1: 1 segment with a reserved word (offset 10) that is not 0, segment 1\n"},
      {0,
       {300 + 14 * 1 + 10, 300 + 14 * 1 + 11, 300 + 14 * 2 + 10},
       "t.st1: 2 segments with a reserved word (offset 10) that is not 0, the first segment 1\n"},
  };
  for (const auto& c : cases) {
    const StreetContent got = load(small_set(), [&c](Bytes(&b)[3]) {
      for (const std::size_t at : c.offsets) {
        b[c.file][at] = 0x01;
      }
    });
    EXPECT_EQ(lines(got.problems), c.problems);
  }
  // The bytes next to the runs are fields, behind a text's terminator, or
  // a segment's carried word and flags: none of them is such a problem.
  const StreetContent beside = load(small_set(), [](Bytes(&b)[3]) {
    b[0][119] = 'Q';       // behind the title's terminator
    b[0][130] = 0x11;      // inside P1
    // Byte 9 of the record, the last before the reserved word at offset 10.
    b[0][300 + 9] = 0x01;  // segment 0's carried word
    // The last byte of the version field; the table above has offset 50, the next one, reported.
    b[1][49] = 'Q';        // behind the version's terminator
    b[2][49] = 'Q';
  });
  EXPECT_EQ(lines(beside.problems), "");
}

TEST(SetLoader, ShortAndMissingFiles) {
  for (std::size_t m = 0; m < 3; ++m) {
    // One byte short of the 300-byte header. The truncation is the only problem expected, so with
    // .st1 cut, the three address records must not be reported as too many for the segments.
    const StreetContent cut = load(small_set(), [m](Bytes(&b)[3]) { b[m].resize(299); });
    EXPECT_EQ(lines(cut.problems), std::string(kFiles[m]) +
                                       ": truncated header: the file ends at byte 299, inside "
                                       "bytes 0 to 299\n");
  }
  // 402 + 10 = 412 bytes: behind the header lie 112, which is 3 records of 34 and 10 left over.
  const StreetContent extra =
      load(small_set(), [](Bytes(&b)[3]) { b[1].resize(b[1].size() + 10); });
  EXPECT_EQ(lines(extra.problems),
            "t.st2: file size 412 is not the header and a whole number of 34-byte records (3 "
            "records and 10 bytes)\n");
  const Bytes st1 = build_st1(small_set());
  const Bytes st3 = build_st3(small_set());
  const MemoryBytes st1_bytes(st1);
  const MemoryBytes st3_bytes(st3);
  // A null source marks a member that could not be opened, and the third field gives the reason
  // that ends its problem text.
  SetMember members[3] = {{"t.st1", &st1_bytes, ""},
                          {"t.st2", nullptr, "cannot open: no such file"},
                          {"t.st3", &st3_bytes, ""}};
  const StreetContent missing = load_street_set("t", members);
  EXPECT_EQ(lines(missing.problems), "t.st2: missing from the set: cannot open: no such file\n");
  // A missing .st2 does not stop the other members from being decoded.
  EXPECT_EQ(missing.new_segments.size(), 3U);
}

TEST(SetLoader, WhatTheTranslatorWritesIsNoProblem) {
  V3Set one;
  one.segments = {{100, 200, 300, 400, 0, 0x0301}};
  // One record for the one segment, so that the fixed box is the only note.
  one.addresses = {{}};
  // The segment lies far outside this box, at (100, 200) to (300, 400). For a map of one segment
  // exactly this box gives a note, not the problem that the bounds do not contain the segments.
  one.bounds[0] = 15000;
  one.bounds[1] = 15000;
  one.bounds[2] = 16000;
  one.bounds[3] = 16000;
  const StreetContent fixed_box = load(one);
  EXPECT_EQ(lines(fixed_box.problems), "");
  EXPECT_EQ(lines(fixed_box.notes),
            "t.st1: a map of one segment: the stored bounds are the fixed box (15000, 15000) to "
            "(16000, 16000) the translator writes\n");
  // Too few address records give only a note, whereas too many are a problem in
  // ProblemsNameTheirFile.
  V3Set fewer = small_set();
  fewer.addresses.pop_back();
  EXPECT_EQ(lines(load(fewer).problems), "");
  EXPECT_EQ(lines(load(fewer).notes),
            "t.st2: 2 address records for 3 segments: the last segments have none, as when the "
            "old file has fewer address records or the conversion ended Incomplete\n");
  V3Set empty;
  const StreetContent nothing = load(empty);
  EXPECT_EQ(lines(nothing.problems), "");
  EXPECT_EQ(nothing.segment_count, 0);
}

}  // namespace

namespace {

// Each file is read as far as the tables go: the address records of the
// segments read, or of as many segments as the table holds when there is
// no .st1, and names up to the table's capacity.
TEST(SetLoader, EachFileIsReadOnlyAsFarAsTheTables) {
  V3Set s = small_set();
  s.addresses.resize(5000);
  s.names.resize(2000, "ELM ST");
  // Declares 2000 names, more than the 1501 the table holds.
  s.name_last_index = 1999;
  const Bytes bytes[3] = {build_st1(s), build_st2(s), build_st3(s)};
  for (const bool with_st1 : {true, false}) {
    SCOPED_TRACE(with_st1 ? "with .st1" : "without .st1");
    // New watchers for each pass, so that the furthest byte read in the first cannot count in the
    // second.
    const WatchedBytes watched[3] = {WatchedBytes(bytes[0]), WatchedBytes(bytes[1]),
                                     WatchedBytes(bytes[2])};
    SetMember members[3] = {
        {kFiles[0], with_st1 ? &watched[0] : nullptr, "cannot open: no such file"},
        {kFiles[1], &watched[1], ""},
        {kFiles[2], &watched[2], ""}};
    const StreetContent c = load_street_set("t", members);
    // With .st1 the reading ends at 300 + 3 * 34 = 402, without it at 300 + 4001 * 34 = 136334,
    // both short of the file's 170300 bytes.
    EXPECT_EQ(watched[1].furthest(), 300 + (with_st1 ? 3 : 4001) * 34);
    EXPECT_EQ(watched[2].furthest(), 300 + 1501 * 30);
    // The number of records in the file, not of those decoded: it stays 5000 in both passes while
    // new_addresses holds 3 or 4001.
    EXPECT_EQ(c.address_records, 5000);
    EXPECT_EQ(c.new_addresses.size(), with_st1 ? 3U : 4001U);
    EXPECT_EQ(c.names.size(), 1501U);
  }
}

}  // namespace
