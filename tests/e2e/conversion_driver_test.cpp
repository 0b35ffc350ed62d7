// The console dialogue of the translator, run end to end: the built program
// in a fresh folder, the names typed on standard input.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/dialogue_texts.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The contents matter little to its callers: each of their runs ends before the program starts
// reading streets.
void make_street_file(const ScratchDir& dir, const std::string& name) {
  write_whole_file(dir.file(name), build_v2_street_file(V2StreetFile{}));
}

struct DialogueCase {
  const char* what;
  // Null when the folder needs no preparation; the test checks for that, since calling an empty
  // std::function throws.
  std::function<void(const ScratchDir&)> setup;
  std::string typed;
  // Compared for equality, so it must hold everything printed after the banner, including the
  // missing line feed after the last text.
  std::string output_after_banner;
  int status;
};

// These lengths sit at the limits. A name field holds 99 characters, so a line of 100 is refused.
// A base name of 96 still leaves room for ".st" and the terminator (96 + 3 + 1 = 100), while 97
// does not.
const std::string kLong100(100, 'a');
const std::string kBase97(97, 'b');
const std::string kBase96(96, 'c');

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.what;
}

class EarlyEnds : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(EarlyEnds, PrintExactlyAndDeleteTheStagingFile) {
  const DialogueCase& c = GetParam();
  ScratchDir dir;
  // Planted before the run, so that its absence afterwards proves a deletion, even in cases that
  // end before any staging file would be made.
  write_text_file(dir.file("v2to3.tmp"), "left over from an earlier run");
  if (c.setup) {
    c.setup(dir);
  }
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), c.typed);
  EXPECT_EQ(run.out, kBanner + c.output_after_banner);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(file_present(dir.file("v2to3.tmp")));
}

// Lets a case get past the first prompt. For "city.d/x" it is a decoy instead: a cut at the
// folder's dot would leave "city" and find this file, where the case expects none to be found.
const auto kHasCity = [](const ScratchDir& dir) { make_street_file(dir, "city.st"); };

// An empty name, a leading dot or the end of input leaves the dialogue with status 0; a refused
// name gives status 1. The output prompt in an expected text shows that the input file was found,
// and several cases then type an empty second line just to stop there. In the folder cases
// "sub.dir/" counts for 8 characters, so 8 + 88 = 96 fits and 8 + 89 = 97 does not.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, EarlyEnds,
    ::testing::Values(
        DialogueCase{"end of input at the first prompt", nullptr, "", "\nbye!", 0},
        DialogueCase{"empty first line", nullptr, "\n", "\nbye!", 0},
        DialogueCase{"first line begins with a dot", nullptr, ".st\n", "\nbye!", 0},
        DialogueCase{"missing input file", nullptr, "nowhere\n", "\nFile not found. \nbye!", 1},
        DialogueCase{"a directory is no street file",
                     [](const ScratchDir& dir) { ::mkdir(dir.file("folder.st").c_str(), 0755); },
                     "folder\n", "\nFile not found. \nbye!", 1},
        DialogueCase{"a FIFO is no street file",
                     [](const ScratchDir& dir) { ::mkfifo(dir.file("pipe.st").c_str(), 0644); },
                     "pipe\n", "\nFile not found. \nbye!", 1},
        DialogueCase{"first line of 100 characters", nullptr, kLong100 + "\n",
                     "\nFile name too long.\nbye!", 1},
        DialogueCase{"97 characters before the dot", nullptr, kBase97 + ".x\n",
                     "\nFile name too long.\nbye!", 1},
        DialogueCase{"96 characters before the dot fit", nullptr, kBase96 + ".x\n",
                     "\nFile not found. \nbye!", 1},
        DialogueCase{"what follows the first dot is dropped", kHasCity, "city.old.x\n\n",
                     kOutputPrompt + "\nbye!", 0},
        DialogueCase{"a dot in a folder name does not cut",
                     [](const ScratchDir& dir) {
                       ::mkdir(dir.file("maps.v2").c_str(), 0755);
                       // Only a cut at the dot after the last slash turns "maps.v2/city.old" into
                       // this file's name; a cut at the first dot would leave "maps".
                       make_street_file(dir, "maps.v2/city.st");
                     },
                     "maps.v2/city.old\n\n", kOutputPrompt + "\nbye!", 0},
        DialogueCase{"a dot in a folder name is no extension", kHasCity, "city.d/x\n",
                     "\nFile not found. \nbye!", 1},
        DialogueCase{"96 characters up to the cut, folders included",
                     [](const ScratchDir& dir) { ::mkdir(dir.file("sub.dir").c_str(), 0755); },
                     "sub.dir/" + std::string(88, 'c') + ".x\n", "\nFile not found. \nbye!", 1},
        DialogueCase{"97 characters up to the cut, folders included", nullptr,
                     "sub.dir/" + std::string(89, 'c') + ".x\n", "\nFile name too long.\nbye!", 1},
        DialogueCase{"a carriage return before the line feed is dropped", kHasCity, "city\r\n\r\n",
                     kOutputPrompt + "\nbye!", 0},
        DialogueCase{"a carriage return that ends the input is dropped", kHasCity, "city\r",
                     kOutputPrompt + "\nbye!", 0},
        DialogueCase{"end of input at the second prompt", kHasCity, "city\n",
                     kOutputPrompt + "\nbye!", 0},
        DialogueCase{"second line begins with a dot", kHasCity, "city\n.st1\n",
                     kOutputPrompt + "\nbye!", 0},
        DialogueCase{"second line of 100 characters", kHasCity, "city\n" + kLong100 + "\n",
                     kOutputPrompt + "\nFile name too long.\nbye!", 1},
        DialogueCase{"upper-case input file matched",
                     [](const ScratchDir& dir) { make_street_file(dir, "CHICAGO.ST"); },
                     "chicago\n\n", kOutputPrompt + "\nbye!", 0},
        DialogueCase{"two spellings and no exact one: not found",
                     [](const ScratchDir& dir) {
                       // Both names match "chicago.st" when case is ignored and neither matches
                       // exactly, so the program must not pick one. The case needs a file system
                       // that tells the two names apart.
                       make_street_file(dir, "CHICAGO.ST");
                       make_street_file(dir, "Chicago.st");
                     },
                     "chicago\n\n", "\nFile not found. \nbye!", 1},
        DialogueCase{"an output name that is the input file",
                     [](const ScratchDir& dir) {
                       make_street_file(dir, "city.st");
                       // The typed "out" leads to out.st2, and opening that for writing would
                       // empty city.st through the link. The link's target is relative to the
                       // folder that holds the link.
                       ASSERT_EQ(::symlink("city.st", dir.file("out.st2").c_str()), 0);
                     },
                     "city\nout\n",
                     kOutputPrompt + "\n* error - input and output files must be different *", 1},
        DialogueCase{"a hard link to the input is refused too",
                     [](const ScratchDir& dir) {
                       make_street_file(dir, "city.st");
                       // A hard link is a second name for the same file, so comparing paths would
                       // not reveal it. The clash is on .st3 although .st1 was typed, so the
                       // extension typed does not limit the check.
                       ASSERT_EQ(::link(dir.file("city.st").c_str(), dir.file("new.st3").c_str()),
                                 0);
                     },
                     "city\nnew.st1\n",
                     kOutputPrompt + "\n* error - input and output files must be different *", 1}),
    [](const ::testing::TestParamInfo<DialogueCase>& param_info) {
      // GoogleTest takes only letters, digits and underscores in these names, so "a FIFO is no
      // street file" becomes a_FIFO_is_no_street_file. The results must stay unique: two
      // descriptions that differ only in punctuation would collide.
      std::string name;
      for (const char ch : std::string(param_info.param.what)) {
        // The cast is needed because isalnum is undefined for negative values other than EOF.
        name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
      }
      return name;
    });

TEST(Dialogue, FoundUpperCaseFileIsTheOneReadAndNamed) {
  ScratchDir dir;
  V2StreetFile file;
  // A version the program refuses ends the run early, and the refusal quotes it. Seeing 9.9 in the
  // output proves that CITY.ST was opened and read for the typed "City".
  file.header = "Street File Version 9.9";
  write_whole_file(dir.file("CITY.ST"), build_v2_street_file(file));
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "City\nout\n");
  EXPECT_EQ(run.out, kBanner + kOutputPrompt + "\nReading streets..." +
                         "\nStreet File Version 9.9" +
                         "\nThe input file is not a version 1.0 or 2.0 file.\n|9.9|\nbye!");
  EXPECT_EQ(run.status, 1);
}

// As root the program runs as nobody (support/other_user.h), in a folder of
// its own that holds a file it may not read.
TEST(Dialogue, UnreadableInputIsNotFound) {
  ScratchDir bin;
  const std::string program = copy_open_to_all(V2TO3_PROGRAM, bin);
  ScratchDir dir;
  make_street_file(dir, "locked.st");
  // Mode 0 does not stop root from reading, which is why the run may need another user.
  ASSERT_EQ(::chmod(dir.file("locked.st").c_str(), 0), 0);
  const ProcessOptions options = as_nobody_when_root();
  if (options.user_id >= 0) {
    // Only the folder changes hands; locked.st keeps its owner and its mode. The other user can
    // then work in the folder, and the file alone is what refuses.
    ASSERT_EQ(::chown(dir.path().c_str(), static_cast<uid_t>(options.user_id),
                      static_cast<gid_t>(options.group_id)),
              0);
  }
  const ProgramRun run = run_program_with(program, dir.path(), "locked\nout\n", options);
  EXPECT_EQ(run.out, kBanner + "\nFile not found. \nbye!");
  EXPECT_EQ(run.status, 1);
  // An output name was already waiting on standard input, yet nothing may be created from it.
  EXPECT_FALSE(file_present(dir.file("out.st1")));
}

}  // namespace
