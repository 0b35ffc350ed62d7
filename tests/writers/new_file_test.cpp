// The file errors of the three writers, which share one skeleton: each
// failing step ends the run with its own code, names the output base, and
// removes the staging file.
//
// Codes by file: creating it (8, 11, 14), its header (9, 12, 16) and its
// records (10, 13, 15). A failed close takes the code of the last write
// made: the header's when there are no records.

#include "writers/new_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/conversion_state.h"
#include "support/writer_inputs.h"
#include "writers/address_file_writer.h"
#include "writers/name_file_writer.h"
#include "writers/segment_file_writer.h"

namespace {

using namespace v2to3::platform;
using namespace v2to3::reader;
using namespace v2to3::writers;

// Each writer with its file and a table of the given number of records.
struct Writer {
  const char* file;
  void (*load)(std::size_t records);
  void (*write)();
};

const Writer kSegments = {
    "out.st1", [](std::size_t records) { load_segments(std::vector<V2Segment>(records)); },
    [] { write_segment_file(); }};
const Writer kAddresses = {
    "out.st2",
    [](std::size_t records) {
      stage_addresses(2, std::vector<V2Address>(records, V2Address{5, "N", 9, "", "ST"}));
    },
    [] { (void)write_address_file(); }};
const Writer kNames = {
    "out.st3", [](std::size_t records) { load_names(std::vector<std::string>(records, "NAME")); },
    [] { write_name_file(); }};

class NewFileTest : public ConversionTest {};

TEST_F(NewFileTest, FileErrorsOfEveryWriterEndTheRunWithTheirCodes) {
  const struct {
    const Writer& writer;
    FaultOp op;
    int nth;  // of that operation on the writer's file
    std::size_t records;
    int code;
  } cases[] = {
      {kSegments, FaultOp::kOpen, 1, 2, 8},    // creating out.st1
      {kSegments, FaultOp::kWrite, 1, 2, 9},   // its header
      {kSegments, FaultOp::kWrite, 2, 2, 10},  // its first record
      {kSegments, FaultOp::kWrite, 3, 2, 10},  // a later record
      {kSegments, FaultOp::kClose, 1, 0, 9},   // closing after the header alone
      {kSegments, FaultOp::kClose, 1, 2, 10},  // closing after records
      {kAddresses, FaultOp::kOpen, 1, 2, 11},
      {kAddresses, FaultOp::kWrite, 1, 2, 12},
      {kAddresses, FaultOp::kWrite, 2, 2, 13},
      {kAddresses, FaultOp::kWrite, 3, 2, 13},
      {kAddresses, FaultOp::kClose, 1, 0, 12},
      {kAddresses, FaultOp::kClose, 1, 2, 13},
      {kNames, FaultOp::kOpen, 1, 2, 14},
      {kNames, FaultOp::kWrite, 1, 2, 16},  // the header's code is 16 here
      {kNames, FaultOp::kWrite, 2, 2, 15},
      {kNames, FaultOp::kWrite, 3, 2, 15},
      {kNames, FaultOp::kClose, 1, 0, 16},
      {kNames, FaultOp::kClose, 1, 2, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.writer.file) + " code " + std::to_string(c.code));
    reset_conversion_state();
    set_names("in.st", "out");
    write_text_file("v2to3.tmp", "staged");
    c.writer.load(c.records);
    set_fault_plan({.op = c.op, .path = c.writer.file, .nth = c.nth});
    const PhaseOutcome outcome = run_phase(c.writer.write);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "\n*** " + std::to_string(c.code) + " Read/Write Error on file: out ***");
    EXPECT_FALSE(file_present("v2to3.tmp"));
    EXPECT_EQ(g_staging_read, nullptr);
  }
}

}  // namespace
