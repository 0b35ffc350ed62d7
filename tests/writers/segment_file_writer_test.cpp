/*
 * Checks out.st1, a 300-byte header with title, last index, P1 and bounds, followed by 14-byte
 * segment records. The tests fill the global street tables, run the writer and compare whole
 * files, while the bounds are also computed on their own, without writing a file.
 */
#include "writers/segment_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/conversion_state.h"
#include "support/expected_bytes.h"
#include "support/writer_inputs.h"

namespace {

using namespace v2to3::format;
using namespace v2to3::reader;
using namespace v2to3::writers;

class SegmentWriterTest : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    set_names("in.st", "out");
  }
  void load(const std::vector<V2Segment>& segments) { load_segments(segments); }
  // Nothing is written here, so the helper itself copies the last index into the header before the
  // bounds are computed.
  SegmentBounds bounds_of(const std::vector<V2Segment>& segments) {
    load(segments);
    g_st1_header.segment_last_index = g_street.segment_last_index;
    compute_segment_bounds();
    return g_st1_header.bounds;
  }
};

// The title field ends at 120, the last index sits at 124, P1 at 128 and the bounds at 168; the
// zeros fill up to 300.
ExpectedBytes st1_header(const std::string& title, int last_index, double p1, int min_x, int min_y,
                         int max_x, int max_y) {
  ExpectedBytes e;
  e.text("STREET FILE1", 25).text("V3.0", 10).text(title, 85);
  e.i32(0).i32(last_index).real(p1).real(0).real(0).real(0).real(0);
  e.i16(min_x).i16(min_y).i16(max_x).i16(max_y).zeros(124);
  return e;
}

TEST_F(SegmentWriterTest, Bounds) {
  struct Case {
    const char* what;
    std::vector<V2Segment> segments;
    SegmentBounds expected;
  };
  // V2Segment fields: x1, x2, y1, y2.
  const Case cases[] = {
      {"no segments", {}, {0, 0, 0, 0}},
      {"one segment: the fixed box", {{-5, 5, -5, 5}}, {15000, 15000, 16000, 16000}},
      {"two segments", {{10, 5, 20, 40}, {-3, 12, 7, 8}}, {-3, 7, 12, 40}},
      {"signed: -1 is below 0", {{0, 0, 0, 0}, {-1, 0, 0, -1}}, {-1, -1, 0, 0}},
      {"extremes", {{-32768, 32767, 32767, -32768}, {0, 0, 0, 0}}, {-32768, -32768, 32767, 32767}},
  };
  // In the two-segment case x takes 10, 5, -3 and 12, giving -3 to 12, and y takes 20, 40, 7 and
  // 8, giving 7 to 40.
  for (const Case& c : cases) {
    const SegmentBounds b = bounds_of(c.segments);
    EXPECT_EQ(b.min_x, c.expected.min_x) << c.what;
    EXPECT_EQ(b.min_y, c.expected.min_y) << c.what;
    EXPECT_EQ(b.max_x, c.expected.max_x) << c.what;
    EXPECT_EQ(b.max_y, c.expected.max_y) << c.what;
  }
}

TEST_F(SegmentWriterTest, WritesHeaderAndRegroupedRecords) {
  load({{10, 5, 20, 40, 0xBEEF, 0x0302}, {-3, 12, 7, 8, 0x0001, 0xF0F0}});
  std::strcpy(g_street.map_title, "Springfield");
  g_street.P1 = 1.5;
  write_segment_file();
  ExpectedBytes e = st1_header("Springfield", 1, 1.5, -3, 7, 12, 40);
  // The coordinates change from x1, x2, y1, y2 to x1, y1, x2, y2. In the last value a low byte of
  // 0x02 becomes 0x3B, while 0xF0 below becomes 0x01; the high byte is 0x03 in both.
  e.i16(10).i16(20).i16(5).i16(40).i16(0xBEEF).i16(0).i16(0x033B);
  e.i16(-3).i16(7).i16(12).i16(8).i16(0x0001).i16(0).i16(0x0301);
  EXPECT_EQ(read_whole_file("out.st1"), e.bytes);
}

TEST_F(SegmentWriterTest, EmptyAndSingleSegmentFiles) {
  load({});
  write_segment_file();
  const Bytes empty = read_whole_file("out.st1");
  EXPECT_EQ(empty, st1_header("", -1, 0.0, 0, 0, 0, 0).bytes);
  EXPECT_EQ(empty.at(124), 0xFF);

  load({{1, 2, 3, 4, 0, 0}});
  write_segment_file();
  ExpectedBytes e = st1_header("", 0, 0.0, 15000, 15000, 16000, 16000);
  e.i16(1).i16(3).i16(2).i16(4).i16(0).i16(0).i16(0x0301);
  EXPECT_EQ(read_whole_file("out.st1"), e.bytes);  // 314 bytes; an existing file is replaced
}

TEST_F(SegmentWriterTest, TitleFitsItsFieldAndP1TravelsBitForBit) {
  const std::string title84(84, 'T');
  for (const std::string& title : {title84, title84 + "CUT OFF HERE"}) {
    load({});
    std::strcpy(g_street.map_title, title.c_str());
    // -0.0 compares equal to 0.0 as a number, so only the stored bytes can show that the sign
    // survived.
    g_street.P1 = -0.0;
    write_segment_file();
    const Bytes bytes = read_whole_file("out.st1");
    EXPECT_EQ(bytes, st1_header(title84, -1, -0.0, 0, 0, 0, 0).bytes);
    // The title field starts at 35 and is 85 bytes long, so its last byte stays zero even when a
    // longer title is cut.
    EXPECT_EQ(bytes.at(35 + 84), 0);
    EXPECT_EQ(bytes.at(135), 0x80);  // the sign bit of -0.0
  }
}

}  // namespace
