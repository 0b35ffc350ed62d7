/*
 * Checks the reading of a version 1.0 or 2.0 street file into g_street and the copying of its
 * address records to the staging file v2to3.tmp. Each test builds the bytes of an input file, lets
 * the fixture write and read them as one phase, and then compares the printed text, the tables,
 * the staging file and whether the phase ended the process. g_street outlives a single read, so
 * tests that read in a loop reset the conversion state before each round.
 */
#include "reader/street_file_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "street_file_builder.h"
#include "support/conversion_state.h"

namespace {

using namespace v2to3::platform;
using namespace v2to3::reader;

class ReaderTest : public ConversionTest {
 protected:
  // Writes the file as "in.st" and reads it.
  PhaseOutcome read(const Bytes& bytes) {
    write_whole_file(dir_.file("in.st"), bytes);
    set_names("in.st", "out");
    // An early end of the phase skips the assignment, and result_ keeps its former value. Tests of
    // a fatal error therefore look at the outcome and not at result_.
    return run_phase([this] { result_ = read_v2_street_file(); });
  }
  PhaseOutcome read(const V2StreetFile& file) { return read(build_v2_street_file(file)); }

  // Neither of the reader's answers, 1 for a copy made and 0 for none, so a read that never
  // returned is not mistaken for one.
  std::int16_t result_ = -1;
};

// Two entries in each table, so that an error in the entry size or in the step to the next table
// shows. The negative coordinates and 0xFFFF reach the sign bits, and the title carries a line end
// that the reader has to strip.
V2StreetFile two_by_two() {
  V2StreetFile f;
  f.segments = {{1, 2, 3, 4, 5, 0x0102}, {-10, 20, -30, 40, 0xFFFF, 0}};
  f.names = {"MAIN ST", "ELM AVE"};
  f.title = "Springfield\r\n";
  f.parameters = "-2.25 1 2 3.5 4 5 6 7";
  f.addresses = {{100, "N", 198, "", "ST"}, {1, "", 9, "", ""}};
  return f;
}

TEST_F(ReaderTest, LoadsBothVersionsTheSameWay) {
  for (const char* version : {"1.0", "2.0"}) {
    // Without this, the tables left by the first round could pass for those of the second.
    reset_conversion_state();
    V2StreetFile f = two_by_two();
    f.header = std::string("Street File Version ") + version;
    const Bytes bytes = build_v2_street_file(f);
    const PhaseOutcome outcome = read(bytes);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(result_, 1);
    // The title is printed with its line end as stored, although map_title below is kept without
    // it.
    EXPECT_EQ(outcome.out, std::string("\nStreet File Version ") + version +
                               "\nStreet segments: 2\nUnique street names: 2"
                               "\nMap title: Springfield\r\n\nCreating a temporary file...");
    EXPECT_EQ(g_street.segment_last_index, 1);
    EXPECT_EQ(g_street.name_last_index, 1);
    // The segments start after the 100-byte header and a 2-byte count, at 102. Two of them take 24
    // bytes, and after another 2-byte count the names start at 128.
    EXPECT_EQ(std::memcmp(g_street.segments[0], bytes.data() + 102, 24), 0);
    EXPECT_EQ(std::memcmp(g_street.names[0], bytes.data() + 128, 60), 0);
    EXPECT_STREQ(g_street.map_title, "Springfield");
    EXPECT_EQ(g_street.P1, -2.25);
    // 304 bytes are there in any file: header, title and parameters of 100 each and two counts of
    // 2. With 24 bytes of segments and 60 of names the addresses start at 388.
    EXPECT_EQ(g_street.address_start, 304 + 24 + 60);
    EXPECT_EQ(read_whole_file("v2to3.tmp"), Bytes(bytes.begin() + 388, bytes.end()));
  }
}

TEST_F(ReaderTest, EmptyTablesAreNoError) {
  V2StreetFile f;
  f.title = "Empty";
  const PhaseOutcome outcome = read(f);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.out,
            "\nStreet File Version 2.0\nStreet segments: 0\nUnique street names: 0"
            "\nMap title: Empty\nCreating a temporary file...");
  // The tables are described by their last index, not their count, so -1 means empty and the
  // printed count is one more.
  EXPECT_EQ(g_street.segment_last_index, -1);
  EXPECT_EQ(g_street.name_last_index, -1);
  EXPECT_EQ(g_street.address_start, 304);
  EXPECT_EQ(result_, 1);
  EXPECT_TRUE(read_whole_file("v2to3.tmp").empty());
}

struct RefusalCase {
  std::string header;
  std::string expected;  // output after the header line
};

TEST_F(ReaderTest, RefusesFilesOfAnotherKind) {
  // The first words must match whole and in case, and the version is compared as text: "2.00" is
  // refused although it equals 2.0 as a number. The version found is printed between bars, with
  // nothing between them when it is absent.
  const RefusalCase cases[] = {
      {"STREET File Version 2.0", "\nThe input file is not a valid street file.\nbye!"},
      {"Streets File Version 2.0", "\nThe input file is not a valid street file.\nbye!"},
      {"", "\nThe input file is not a valid street file.\nbye!"},
      {"Street File Version 2.00",
       "\nThe input file is not a version 1.0 or 2.0 file.\n|2.00|\nbye!"},
      {"Street File Version", "\nThe input file is not a version 1.0 or 2.0 file.\n||\nbye!"},
      {"Street File Version 3.0",
       "\nThe input file is not a version 1.0 or 2.0 file.\n|3.0|\nbye!"},
  };
  for (const RefusalCase& c : cases) {
    reset_conversion_state();
    // Left over from an earlier run, as it were: a refused input must still have it removed.
    write_text_file("v2to3.tmp", "stale");
    V2StreetFile f = two_by_two();
    f.header = c.header;
    const PhaseOutcome outcome = read(f);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    // The header is printed before it is judged, so a refused one appears in the output too.
    EXPECT_EQ(outcome.out, "\n" + c.header + c.expected) << c.header;
    EXPECT_FALSE(file_present("v2to3.tmp"));
  }
}

TEST_F(ReaderTest, WhitespaceBeforeTheFirstWordIsAccepted) {
  V2StreetFile f;
  f.header = " \t Street  File\tVersion 1.0\r\n";
  const PhaseOutcome outcome = read(f);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(result_, 1);
}

TEST_F(ReaderTest, HeaderWithoutTerminatorIsItsFirst99Bytes) {
  V2StreetFile f;
  // 24 + 100 = 124 characters, more than the 100-byte block holds, so no zero byte ends the text.
  // The reader keeps 99 and has room for its own terminator.
  f.header = "Street File Version 2.0 " + std::string(100, 'x');
  const PhaseOutcome outcome = read(f);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(std::strlen(g_street.header_text), 99U);
  EXPECT_EQ(outcome.out.substr(0, 100), "\n" + f.header.substr(0, 99));
}

struct TruncationCase {
  const char* what;
  std::size_t keep;  // bytes of the file kept
  int code;
  std::string last_lines;  // output after the header line
};

// The line a fatal read error ends with. The code names the stage: 1 opening, 2 header, 3
// segments, 4 names, 5 title, 6 the parameter block, 7 the values in it.
std::string fatal(int code) {
  return "\n*** " + std::to_string(code) + " Read/Write Error on file: in.st ***";
}

TEST_F(ReaderTest, TruncatedFilesEndWithTheirCode) {
  const V2StreetFile f = two_by_two();
  const Bytes whole = build_v2_street_file(f);
  const V2Offsets at = v2_offsets(f);
  const std::string counts = "\nStreet segments: 2\nUnique street names: 2";
  // Each cut shows how far the output got. A count that was not read stays at last index 0 and
  // prints as 1. If only the first byte of the segment count arrives, it is the low byte of last
  // index 1, and 2 is printed as if the field were whole.
  const TruncationCase cases[] = {
      {"empty file", 0, 2, ""},
      {"inside the header block", 99, 2, ""},
      {"right after the header: the count stays 0", at.segment_count, 3, "\nStreet segments: 1"},
      {"inside the segment count: one byte arrives", at.segment_count + 1, 3,
       "\nStreet segments: 2"},
      {"inside the segment table", at.segment_table + 23, 3, "\nStreet segments: 2"},
      {"right before the name count", at.name_count, 4,
       "\nStreet segments: 2\nUnique street names: 1"},
      {"inside the name table", at.name_table + 59, 4, counts},
      {"right before the title", at.title_block, 5, counts + "\nMap title: "},
      {"inside the title", at.title_block + 8, 5, counts + "\nMap title: Springfi"},
      {"right before the parameters", at.parameter_block, 6,
       counts + "\nMap title: Springfield\r\n"},
      {"inside the parameters", at.parameter_block + 99, 6,
       counts + "\nMap title: Springfield\r\n"},
  };
  for (const TruncationCase& c : cases) {
    reset_conversion_state();
    write_text_file("v2to3.tmp", "stale");
    const PhaseOutcome outcome =
        read(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep)));
    EXPECT_TRUE(outcome.ended) << c.what;
    EXPECT_EQ(outcome.status, 1) << c.what;
    // A header block cut short ends the run before anything of it is printed.
    const std::string header_line = c.code == 2 ? "" : "\nStreet File Version 2.0";
    EXPECT_EQ(outcome.out, header_line + c.last_lines + fatal(c.code)) << c.what;
    EXPECT_FALSE(file_present("v2to3.tmp")) << c.what;
  }
}

TEST_F(ReaderTest, ParameterLineMustHoldEightValues) {
  struct Case {
    std::string parameters;
    bool accepted;
  };
  const Case cases[] = {
      {"1 2 3 4 5 6 7 8", true},    {"  7.5e1\t2\r\n3 4 5 6 7 8", true},
      {"1 2 3 4 5 6 7 8 9", true},                                 // the ninth is ignored
      {"1 2 3 4 5 6 7", false},     {"", false},                   // zero bytes only
      {"one 2 3 4 5 6 7 8", false}, {"1 2.5 3 4 5 6 7 8", false},  // the second value is an integer
  };
  for (const Case& c : cases) {
    reset_conversion_state();
    V2StreetFile f;
    f.title = "T";
    f.parameters = c.parameters;
    const PhaseOutcome outcome = read(f);
    EXPECT_EQ(outcome.ended, !c.accepted) << c.parameters;
    // Only the end of the output is compared, as the lines before it are those of a normal read.
    if (!c.accepted) {
      EXPECT_EQ(outcome.out.substr(outcome.out.size() - fatal(7).size()), fatal(7));
    }
  }
}

TEST_F(ReaderTest, FirstParameterIsKeptExactly) {
  V2StreetFile f;
  f.parameters = "75.0 1 2 3 4 5 6 7";
  read(f);
  // Exact comparison is sound here because 75.0 has an exact binary form, as has the -2.25 used
  // above.
  EXPECT_EQ(g_street.P1, 75.0);
}

TEST_F(ReaderTest, CountsOutsideTheTablesAreRefused) {
  struct Case {
    std::int16_t segment_last;
    std::int16_t name_last;
    std::string lines;
    int code;
  };
  // The first index past each table (4001, 1501), the first below the empty table's -1, and the
  // extremes. The printed count is the index plus one in 16 bits, so 32767 shows as -32768.
  const Case cases[] = {
      {4001, -1, "\nStreet segments: 4002", 3},
      {-2, -1, "\nStreet segments: -1", 3},
      {32767, -1, "\nStreet segments: -32768", 3},
      {-1, 1501, "\nStreet segments: 0\nUnique street names: 1502", 4},
      {-1, -32768, "\nStreet segments: 0\nUnique street names: -32767", 4},
  };
  for (const Case& c : cases) {
    reset_conversion_state();
    V2StreetFile f;
    // The count fields are set by hand while the tables stay empty, so the file claims entries it
    // does not have.
    f.segment_last_index = c.segment_last;
    f.name_last_index = c.name_last;
    f.address_tail = Bytes(70000, 1);  // enough bytes that only the count can refuse it
    const PhaseOutcome outcome = read(f);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.out, "\nStreet File Version 2.0" + c.lines + fatal(c.code));
  }
}

TEST_F(ReaderTest, FullTablesFit) {
  V2StreetFile f;
  // The largest tables accepted: 4001 segments and 1501 names, last indexes 4000 and 1500. One
  // more of either is refused in the test above.
  f.segments.resize(4001, V2Segment{1, 2, 3, 4, 5, 6});
  f.names.resize(1501, "NAME");
  const PhaseOutcome outcome = read(f);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(g_street.segment_last_index, 4000);
  EXPECT_EQ(g_street.name_last_index, 1500);
  EXPECT_EQ(g_street.segments[4000][0], 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_street.names[1500]), "NAME");
}

TEST_F(ReaderTest, ACountFieldThatFailsToReadIsItsTablesError) {
  // Reads of in.st: the header block, the segment count, the segments, the
  // name count. A count read that fails (not the end of the file) must not
  // let the bytes behind the field be taken for the table.
  const struct {
    int nth_read;
    const char* message;
  } cases[] = {
      {2, "\n*** 3 Read/Write Error on file: in.st ***"},
      {4, "\n*** 4 Read/Write Error on file: in.st ***"},
  };
  for (const auto& c : cases) {
    reset_conversion_state();
    set_fault_plan({.op = FaultOp::kRead, .path = "in.st", .nth = c.nth_read});
    // Both tables have entries here, so the name count is the fourth read; the case numbers depend
    // on that.
    const PhaseOutcome outcome = read(two_by_two());
    EXPECT_TRUE(outcome.ended);
    // Cuts out the last line, since the text before it depends on which read failed.
    EXPECT_EQ(outcome.out.substr(outcome.out.rfind('\n')), c.message);
  }
}

TEST_F(ReaderTest, MissingInputIsCodeOne) {
  set_names("gone.st", "out");
  // Calls the reader directly, because the fixture's read() would first write an input file and
  // set its name.
  const PhaseOutcome outcome = run_phase([] { read_v2_street_file(); });
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.out, "\n*** 1 Read/Write Error on file: gone.st ***");
}

TEST_F(ReaderTest, StagingFailureIsReportedOnTheSameLine) {
  ASSERT_EQ(::mkdir("v2to3.tmp", 0755), 0);  // cannot be deleted or created, even by root
  const PhaseOutcome outcome = read(two_by_two());
  // A failed staging copy is no fatal error: the reader returns 0 and leaves the decision to its
  // caller.
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(outcome.out.substr(outcome.out.find("\nCreating")),
            "\nCreating a temporary file...Can't create street temporary file or not enough "
            "disk space.");
}

TEST_F(ReaderTest, ExistingStagingFileIsReplaced) {
  write_text_file("v2to3.tmp", "old staging data");
  V2StreetFile f;
  f.addresses = {{1, "A", 2, "B", "C"}};
  read(f);
  // Equal to the single record and nothing else, so no byte of the old content was kept or
  // appended to.
  EXPECT_EQ(read_whole_file("v2to3.tmp"), encode_v2_address(f.addresses[0]));
}

// Plants a link under the staging name just before the copy creates it, the
// moment an attacker in a shared folder would aim for.
void plant_link(const char* path) {
  // The hook is given the path being opened and must let the input file pass. Acting only on the
  // staging name places the link after the reader's own deletion, which would otherwise remove it.
  if (std::strcmp(path, "v2to3.tmp") == 0) {
    (void)::symlink("victim", "v2to3.tmp");
  }
}

TEST_F(ReaderTest, ALinkPlantedBeforeTheCopyIsNeverFollowed) {
  write_text_file("victim", "precious");
  // Copied in pieces, a staging file opened through the link would write
  // into the victim.
  set_fault_plan({.kernel_copy_refused = true, .open_hook = plant_link});
  V2StreetFile f;
  f.addresses = {{1, "A", 2, "B", "C"}};
  const PhaseOutcome outcome = read(f);
  // The link takes up the name, so the staging file cannot be created and the read answers 0.
  EXPECT_EQ(result_, 0);
  EXPECT_NE(outcome.out.find("Can't create street temporary file"), std::string::npos);
  EXPECT_EQ(read_whole_file("victim"), (Bytes{'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

}  // namespace
