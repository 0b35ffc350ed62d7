/*
 * Checks how staged address records become out.st2, a 300-byte header followed by 34-byte records.
 * A test stages records in v2to3.tmp together with a segment count, runs write_address_file, then
 * compares the bytes or the size of the output and, in some cases, the returned AddressReadBack.
 * Faults and swapped files are put in place after staging, so they strike the read-back and not
 * the set-up.
 */
#include "writers/address_file_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/conversion_state.h"
#include "support/expected_bytes.h"
#include "support/writer_inputs.h"

using namespace std::string_literals;

namespace {

using namespace v2to3::platform;
using namespace v2to3::reader;
using namespace v2to3::writers;

class AddressWriterTest : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    set_names("in.st", "out");
  }
  void stage(int segments, const std::vector<V2Address>& addresses, const Bytes& tail = {}) {
    stage_addresses(segments, addresses, tail);
  }
};

// 40 + 10 + 250 = 300 bytes. The header carries no record count, so the tests work it out from the
// file size.
ExpectedBytes st2_header() {
  ExpectedBytes e;
  e.text("STREET FILE2", 40).text("V3.0", 10).zeros(250);
  return e;
}

TEST_F(AddressWriterTest, RecordsKeepTheStaleBytesOfLongerTexts) {
  stage(3, {{100, "NW", 198, "XX", "AVE"}, {0, "", 0, "S", "  "}, {7, "E", 3, "", "BLVD"}});
  write_address_file();
  ExpectedBytes e = st2_header();
  // The first number goes up to the next odd one if even (100 gives 101), the second to the next
  // even one if odd (198 stays); then both follow again plus one, 102 and 199. The two tags are
  // each written twice, and "XX" does not reach the output.
  e.i32(101)
      .i32(198)
      .i32(102)
      .i32(199)
      .raw("NW\0"s)
      .raw("NW\0"s)
      .raw("AVE\0\0\0"s)
      .raw("AVE\0\0\0"s);
  // "." over "AVE" leaves the E behind the terminator (a tag1 of two
  // characters ends in the field's last byte, so tag1 keeps nothing stale).
  e.i32(0).i32(0).i32(0).i32(0).raw(".\0\0"s).raw(".\0\0"s).raw(".\0E\0\0\0"s).raw(".\0E\0\0\0"s);
  // Here 7 is already odd and stays, while 3 goes up to 4; plus one they give 8 and 5.
  e.i32(7).i32(4).i32(8).i32(5).raw("E\0\0"s).raw("E\0\0"s).raw("BLVD\0\0"s).raw("BLVD\0\0"s);
  EXPECT_EQ(read_whole_file("out.st2"), e.bytes);
}

TEST_F(AddressWriterTest, RecordCountIsTheSmallerOfTableAndStagingFile) {
  const V2Address a{1, "A", 2, "", "B"};
  const struct {
    int segments;
    int staged;
    std::size_t extra_bytes;
    std::size_t records;
  } cases[] = {
      {0, 3, 0, 0},   // no segments: the header alone
      {3, 0, 0, 0},   // empty staging file
      {5, 2, 0, 2},   // fewer staged records than segments
      {2, 5, 0, 2},   // surplus staged records are not read
      {4, 2, 19, 2},  // a partial last record ends the loop
  };
  for (const auto& c : cases) {
    stage(c.segments, std::vector<V2Address>(static_cast<std::size_t>(c.staged), a),
          Bytes(c.extra_bytes, 'x'));
    write_address_file();
    // With 4 segments, 2 staged records and 19 extra bytes, the size is 300 + 2 * 34 = 368.
    EXPECT_EQ(read_whole_file("out.st2").size(), 300 + 34 * c.records)
        << c.segments << " segments, " << c.staged << " staged";
  }
}

TEST_F(AddressWriterTest, NoStagingFileGivesTheHeaderAlone) {
  // A last index of 3 means four segments, so only the absent staging file keeps records out.
  g_street.segment_last_index = 3;
  EXPECT_EQ(write_address_file(), AddressReadBack::kNone);
  EXPECT_EQ(read_whole_file("out.st2"), st2_header().bytes);
}

TEST_F(AddressWriterTest, AStagingFileThisRunDidNotMakeIsNeverRead) {
  stage(2, {{100, "N", 198, "", "ST"}, {1, "", 9, "", ""}});
  g_staging_made = false;  // the copy failed; the file is another run's
  EXPECT_EQ(write_address_file(), AddressReadBack::kNone);
  EXPECT_EQ(read_whole_file("out.st2"), st2_header().bytes);
}

TEST_F(AddressWriterTest, OnlyTheStagingFileThisRunMadeIsReadBack) {
  // Replaced under the name since the copy, or replaced by a link to it:
  // neither is read.
  for (const bool link : {false, true}) {
    stage(2, {{100, "N", 198, "", "ST"}, {1, "", 9, "", ""}});
    ASSERT_EQ(::rename("v2to3.tmp", "made.tmp"), 0);
    if (link) {
      ASSERT_EQ(::symlink("made.tmp", "v2to3.tmp"), 0);
    } else {
      // The replacement has the same bytes, so the contents cannot give it away; the file itself
      // must be told apart.
      write_whole_file("v2to3.tmp", read_whole_file("made.tmp"));
    }
    EXPECT_EQ(write_address_file(), AddressReadBack::kNone) << link;
    EXPECT_EQ(read_whole_file("out.st2"), st2_header().bytes) << link;
    delete_file("v2to3.tmp");
  }
}

TEST_F(AddressWriterTest, AReadBackThatFailsSaysHowMuchIsMissing) {
  const struct {
    int nth_read;
    AddressReadBack expected;
    std::size_t records;
  } cases[] = {{1, AddressReadBack::kNone, 0}, {2, AddressReadBack::kPart, 1}};
  for (const auto& c : cases) {
    stage(3, {{100, "N", 198, "", "ST"}, {1, "", 9, "", ""}, {5, "", 6, "", ""}});
    set_fault_plan({.op = FaultOp::kRead, .path = "v2to3.tmp", .nth = c.nth_read});
    EXPECT_EQ(write_address_file(), c.expected);
    EXPECT_EQ(read_whole_file("out.st2").size(), 300 + 34 * c.records);
  }
}

TEST_F(AddressWriterTest, RecordsWrittenBeforeAFailureStay) {
  stage(3, std::vector<V2Address>(3, V2Address{5, "N", 9, "", "ST"}));
  // Write 1 is the header and write 2 the first record, so the second record fails and 334 bytes
  // remain.
  set_fault_plan({.op = FaultOp::kWrite, .path = "out.st2", .nth = 3});
  run_phase([] { write_address_file(); });
  EXPECT_EQ(read_whole_file("out.st2").size(), 300U + 34U);
}

}  // namespace
