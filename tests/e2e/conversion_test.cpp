// Whole conversions by the built program: the three new files byte for
// byte, the dialogue, and the file errors a user can run into.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/dialogue_texts.h"
#include "support/expected_bytes.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

using namespace std::string_literals;

namespace {

// A handful of segments that touch every rule: each kind class, signed
// bounds, reversed and empty address ranges, tag defaults, and texts that
// leave stale bytes in the address record.
V2StreetFile golden_input() {
  // Four segments and four addresses, so the last index in the new header is 3. The expected bytes
  // below are worked out from these values by hand; a change here needs the same change there.
  V2StreetFile f;
  f.segments = {
      {10, 5, 20, 40, 0x1111, 0x0302},
      {-3, 12, 7, 8, 0x2222, 0xF0F0},
      {100, -200, -50, 60, 0x0000, 0x0A0F},
      {0, 0, 0, 0, 0xFFFF, 0x0001},
  };
  // The s suffix keeps the characters behind the embedded zero, which a plain literal would lose.
  // They must not reach the name file.
  f.names = {"MAIN ST", "ELM AVE\0garbage"s};
  // The dialogue shows this title whole, line break included, while the segment file is expected
  // to hold "Springfield" alone.
  f.title = "Springfield\r\nrest";
  // Only the first number, 12.5, turns up in the expected files, as P1 in the segment header.
  f.parameters = "12.5 1 2 3 4 5 6 7";
  f.addresses = {
      {100, "N", 198, "X", "ST"},
      {198, "NW", 100, "", "AVE"},
      {0, "  ", 0, "", ""},
      {-1, " S ", 0, "", "BLVD"},
  };
  return f;
}

Bytes golden_st1() {
  // The header comes to 300 bytes: 120 of text, 8 for two integers, 40 for five reals, 8 of bounds
  // and 124 zeros. Each record behind it takes 14 bytes.
  ExpectedBytes e;
  e.text("STREET FILE1", 25).text("V3.0", 10).text("Springfield", 85);
  e.i32(0).i32(3).real(12.5).real(0).real(0).real(0).real(0);
  // The order is lowest y, lowest x, highest x, highest y. All four come from the third segment,
  // whose ends are (100, -200) and (-50, 60), so bounds compared as unsigned numbers would fail
  // here.
  e.i16(-200).i16(-50).i16(100).i16(60).zeros(124);
  // The coordinates change order from x1, y1, x2, y2 to x1, x2, y1, y2: 10, 5, 20, 40 is stored as
  // 10, 20, 5, 40.
  e.i16(10).i16(20).i16(5).i16(40).i16(0x1111).i16(0).i16(0x033B);
  e.i16(-3).i16(7).i16(12).i16(8).i16(0x2222).i16(0).i16(0x0301);
  e.i16(100).i16(-50).i16(-200).i16(60).i16(0x0000).i16(0).i16(0x03AC);
  e.i16(0).i16(0).i16(0).i16(0).i16(0xFFFF).i16(0).i16(0x0303);
  return e.bytes;
}

Bytes golden_st2() {
  ExpectedBytes e;
  e.text("STREET FILE2", 40).text("V3.0", 10).zeros(250);
  // The old range 100 to 198 becomes the two ranges 101 to 198 and 102 to 199. Both sides take the
  // tag "N"; the old record's "X" is not carried over.
  e.i32(101)
      .i32(198)
      .i32(102)
      .i32(199)
      .raw("N\0\0"s)
      .raw("N\0\0"s)
      .raw("ST\0\0\0\0"s)
      .raw("ST\0\0\0\0"s);
  // A reversed range stays reversed: 198 down to 100 gives 198 to 101 and 199 to 102.
  e.i32(198)
      .i32(101)
      .i32(199)
      .i32(102)
      .raw("NW\0"s)
      .raw("NW\0"s)
      .raw("AVE\0\0\0"s)
      .raw("AVE\0\0\0"s);
  // Blank tags become ".". The E behind it is left from "AVE" in the record before: writing "."
  // and its terminator covers the first two bytes and leaves the third. Clearing the buffer
  // between records would break this line.
  e.i32(0).i32(0).i32(0).i32(0).raw(".\0\0"s).raw(".\0\0"s).raw(".\0E\0\0\0"s).raw(".\0E\0\0\0"s);
  // The -1 comes out as 0, and the blanks around "S" are gone. "BLVD" and its terminator cover the
  // stale E.
  e.i32(0).i32(0).i32(0).i32(0).raw("S\0\0"s).raw("S\0\0"s).raw("BLVD\0\0"s).raw("BLVD\0\0"s);
  return e.bytes;
}

Bytes golden_st3() {
  ExpectedBytes e;
  // The 1 is the last index of two names, not their count.
  e.text("STREET FILE3", 40).text("V3.0", 10).i32(1).zeros(246);
  e.text("MAIN ST", 30).text("ELM AVE", 30);
  return e.bytes;
}

std::string reading_lines(const std::string& segments, const std::string& names,
                          const std::string& title) {
  // Each message starts with a line break and ends without one, so the pieces join into the exact
  // output. The staging line is last because it is printed before the copy is tried, whether or
  // not that succeeds.
  return "\nReading streets...\nStreet File Version 2.0\nStreet segments: " + segments +
         "\nUnique street names: " + names + "\nMap title: " + title +
         "\nCreating a temporary file...";
}

const std::string kWritingLines =
    "\nWriting streets ST1 file...\nWriting streets ST2 file...\nWriting streets ST3 file...";

TEST(Conversion, GoldenFileSet) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), build_v2_street_file(golden_input()));
  // Both names are typed with an extension; each is cut, and the new files get their own.
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "springfield.st\nnewspr.st1\n");
  EXPECT_EQ(run.out, kBanner + kOutputPrompt + reading_lines("4", "2", "Springfield\r\nrest") +
                         kWritingLines + "\nComplete.\nbye!");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_whole_file(dir.file("newspr.st1")), golden_st1());
  EXPECT_EQ(read_whole_file(dir.file("newspr.st2")), golden_st2());
  EXPECT_EQ(read_whole_file(dir.file("newspr.st3")), golden_st3());
  EXPECT_FALSE(file_present(dir.file("v2to3.tmp")));
}

TEST(Conversion, SameBaseNameInAndOutIsANormalRun) {
  ScratchDir dir;
  write_whole_file(dir.file("city.st"), build_v2_street_file(golden_input()));
  // The new file is 300 + 4 * 34 = 436 bytes, so any of these 5000 left behind would show in the
  // comparison.
  write_text_file(dir.file("city.st2"), std::string(5000, 'z'));  // replaced
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "city\ncity\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_whole_file(dir.file("city.st2")), golden_st2());
}

// With no segments, names or addresses the run still counts as complete, and each new file is just
// its 300-byte header.
TEST(Conversion, EmptyTablesGiveHeadersAlone) {
  ScratchDir dir;
  V2StreetFile f;
  f.title = "Nothing";
  write_whole_file(dir.file("none.st"), build_v2_street_file(f));
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "none\nout\n");
  EXPECT_EQ(run.out, kBanner + kOutputPrompt + reading_lines("0", "0", "Nothing") + kWritingLines +
                         "\nComplete.\nbye!");
  EXPECT_EQ(read_whole_file(dir.file("out.st1")).size(), 300U);
  EXPECT_EQ(read_whole_file(dir.file("out.st2")).size(), 300U);
  EXPECT_EQ(read_whole_file(dir.file("out.st3")).size(), 300U);
}

TEST(Conversion, WithoutAStagingCopyTheRunIsIncomplete) {
  ScratchDir dir;
  write_whole_file(dir.file("city.st"), build_v2_street_file(golden_input()));
  // A folder under the staging file's name makes creating the copy fail without touching
  // permissions.
  ASSERT_EQ(::mkdir(dir.file("v2to3.tmp").c_str(), 0755), 0);
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "city\nout\n");
  // The failure text follows the staging line directly, with no line break between. The run then
  // goes on to write all three files and reports the gap at the end.
  EXPECT_EQ(run.out, kBanner + kOutputPrompt + reading_lines("4", "2", "Springfield\r\nrest") +
                         "Can't create street temporary file or not enough disk space." +
                         kWritingLines +
                         "\nIncomplete: no street addresses were written to the ST2 file."
                         "\nbye!");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_whole_file(dir.file("out.st1")), golden_st1());
  // The address file still exists, as a header without records; the other two do not depend on the
  // staging copy and are whole.
  EXPECT_EQ(read_whole_file(dir.file("out.st2")).size(), 300U);
  EXPECT_EQ(read_whole_file(dir.file("out.st3")), golden_st3());
}

// Names are cut before the first "." of their last path component only.
TEST(Conversion, DottedPathsReadAndWriteWhereTheyPoint) {
  const struct {
    const char* what;
    std::vector<std::string> folders;
    std::string input_file;  // where the old file lies
    std::string typed;
    std::string output_base;  // where the new files must appear
  } cases[] = {
      {"current folder", {}, "in.st", "./in.old\n./out\n", "out"},
      {"dotted folder",
       {"sub.dir"},
       "sub.dir/in.st",
       "sub.dir/in\nsub.dir/new.v3\n",
       "sub.dir/new"},
      {"through ..", {"deep"}, "in.st", "deep/../in\nout.d/new.v3\n", "out.d/new"},
      {"upper case in a dotted folder",
       {"maps.v2"},
       "maps.v2/CHICAGO.ST",
       "maps.v2/chicago\nmaps.v2/chi3\n",
       "maps.v2/chi3"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    for (const std::string& folder : c.folders) {
      ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0755), 0);
    }
    // Made for every case, though only the one that writes to out.d/new needs it. Its dot shows
    // that a folder's name is not cut.
    ASSERT_EQ(::mkdir(dir.file("out.d").c_str(), 0755), 0);
    write_whole_file(dir.file(c.input_file), build_v2_street_file(golden_input()));
    const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), c.typed);
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_NE(run.out.find("\nComplete.\nbye!"), std::string::npos) << c.what;
    EXPECT_EQ(read_whole_file(dir.file(c.output_base + ".st1")), golden_st1()) << c.what;
    EXPECT_EQ(read_whole_file(dir.file(c.output_base + ".st2")), golden_st2()) << c.what;
    EXPECT_EQ(read_whole_file(dir.file(c.output_base + ".st3")), golden_st3()) << c.what;
  }
}

// One way to make an output file fail, with the code and name the report must show. The folder and
// the link act at different steps: a folder cannot be opened for writing, while /dev/full opens
// but refuses the data.
struct FileErrorCase {
  const char* what;
  std::string output_name;
  const char* blocked;  // output file made a folder, or nullptr
  const char* to_full;  // output file linked to /dev/full, or nullptr
  // Chooses between the header and record codes on a full disk. The error may show only at the
  // close, which reports the last write: the header when there are no records (9, 12, 16),
  // otherwise a record (10, 13, 15).
  bool empty_tables;
  int code;
  std::string name_shown;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FileErrorCase& c, std::ostream* os) {
  *os << c.what;
}

class FileErrors : public ::testing::TestWithParam<FileErrorCase> {};

TEST_P(FileErrors, EndTheRunWithTheirCode) {
  const FileErrorCase& c = GetParam();
  ScratchDir dir;
  V2StreetFile f = golden_input();
  if (c.empty_tables) {
    f = V2StreetFile{};
  }
  write_whole_file(dir.file("city.st"), build_v2_street_file(f));
  if (c.blocked != nullptr) {
    ASSERT_EQ(::mkdir(dir.file(c.blocked).c_str(), 0755), 0);
  }
  if (c.to_full != nullptr) {
    ASSERT_EQ(::symlink("/dev/full", dir.file(c.to_full).c_str()), 0);
  }
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "city\n" + c.output_name + "\n");
  const std::string message =
      "\n*** " + std::to_string(c.code) + " Read/Write Error on file: " + c.name_shown + " ***";
  // Without this check a shorter output would make the subtraction below wrap around and substr
  // throw.
  ASSERT_GE(run.out.size(), message.size());
  EXPECT_EQ(run.out.substr(run.out.size() - message.size()), message);
  EXPECT_EQ(run.out.find("Complete."), std::string::npos);
  EXPECT_EQ(run.status, 1);
  // The staging copy must be gone even when the run stops part way.
  EXPECT_FALSE(file_present(dir.file("v2to3.tmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, FileErrors,
    ::testing::Values(
        FileErrorCase{"segment file in a missing folder", "nofolder/out", nullptr, nullptr, false,
                      8, "nofolder/out"},
        FileErrorCase{"segment header on a full disk", "out", nullptr, "out.st1", true, 9, "out"},
        FileErrorCase{"segment records on a full disk", "out", nullptr, "out.st1", false, 10,
                      "out"},
        FileErrorCase{"address file is a folder", "out", "out.st2", nullptr, false, 11, "out"},
        FileErrorCase{"address header on a full disk", "out", nullptr, "out.st2", true, 12, "out"},
        FileErrorCase{"address records on a full disk", "out", nullptr, "out.st2", false, 13,
                      "out"},
        FileErrorCase{"name file is a folder", "out", "out.st3", nullptr, false, 14, "out"},
        FileErrorCase{"name records on a full disk", "out", nullptr, "out.st3", false, 15, "out"},
        FileErrorCase{"name header on a full disk", "out", nullptr, "out.st3", true, 16, "out"}),
    [](const ::testing::TestParamInfo<FileErrorCase>& param_info) {
      // Test names must be unique and free of spaces, which the codes are and the descriptions are
      // not. A second case with the same code would need another name.
      return "code_" + std::to_string(param_info.param.code);
    });

TEST(Conversion, FilesWrittenBeforeAFailureStay) {
  ScratchDir dir;
  write_whole_file(dir.file("city.st"), build_v2_street_file(golden_input()));
  // The name file is written last, so blocking it lets the first two finish.
  ASSERT_EQ(::mkdir(dir.file("out.st3").c_str(), 0755), 0);
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "city\nout\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_whole_file(dir.file("out.st1")), golden_st1());
  EXPECT_EQ(read_whole_file(dir.file("out.st2")), golden_st2());
}

TEST(Conversion, ReaderFatalErrorsNameTheInputFile) {
  ScratchDir dir;
  const Bytes whole = build_v2_street_file(golden_input());
  // At 149 bytes the file ends after the segment count can be read but before the name count is
  // shown, as the expected output tells.
  write_whole_file(dir.file("cut.st"), Bytes(whole.begin(), whole.begin() + 149));
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "cut\nout\n");
  // Errors in reading show the input name with its extension, unlike those in writing, which show
  // the output base name.
  EXPECT_EQ(run.out, kBanner + kOutputPrompt +
                         "\nReading streets...\nStreet File Version 2.0\nStreet segments: 4"
                         "\n*** 3 Read/Write Error on file: cut.st ***");
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(file_present(dir.file("out.st1")));
}

// The translator takes no arguments: --help, --version or any other only
// starts the dialogue, which converts as ever.
TEST(Conversion, HelpOrAnyArgumentOnlyStartsTheDialogue) {
  const std::string dialogue = kBanner + kOutputPrompt +
                               reading_lines("4", "2", "Springfield\r\nrest") + kWritingLines +
                               "\nComplete.\nbye!";
  // The first list is spelled out because the loop cannot deduce an element type from bare braces.
  // The last one looks like a pair of file names, yet the typed "city" and "out" are what count.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"--version"}, {"springfield.st", "out"}}) {
    ScratchDir dir;
    write_whole_file(dir.file("city.st"), build_v2_street_file(golden_input()));
    const ProgramRun run = run_program_args(V2TO3_PROGRAM, dir.path(), args, "city\nout\n");
    EXPECT_EQ(run.out, dialogue) << args[0];
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(read_whole_file(dir.file("out.st1")), golden_st1()) << args[0];
  }
}

}  // namespace
