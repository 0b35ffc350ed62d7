// A name inside a folder the user may not search: stinfo cannot tell
// whether the file is there, so it says that the folder is closed, never
// that the file is missing. As root the runs are user nobody's
// (support/other_user.h); the folder's permissions are 0, which keep out
// every user but root.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

TEST(StinfoClosedFolder, ANameInsideIsPermissionDeniedOfTheFolder) {
  ScratchDir bin;
  const std::string program = copy_open_to_all(STINFO_PROGRAM, bin);
  ScratchDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("closed").c_str(), 0755), 0);
  write_whole_file(dir.file("closed/x.st"), read_whole_file(SAMPLE_FILE));
  write_whole_file(dir.file("open.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "closed/x\nclosed/out\n").status, 0);
  ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0), 0);

  const std::string closed =
      ": cannot open: permission denied (the folder closed may not be searched)\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"closed/x.st"}, "stinfo: closed/x.st" + closed},
      {{"closed/x"}, "stinfo: closed/x" + closed},
      {{"closed/out.st1"}, "stinfo: closed/out.st1" + closed},
      {{"--json", "closed/out"}, "stinfo: closed/out" + closed},
      {{"--compare", "closed/x.st", "closed/out"}, "stinfo: closed/x.st" + closed},
      {{"--compare", "open.st", "closed/out"}, "stinfo: closed/out" + closed},
      {{"--compare", ".", "closed"}, "stinfo: closed: cannot read the folder: permission denied\n"},
      // Beside it, a name that leads to nothing is still no such file.
      {{"none.st"},
       "stinfo: none.st: cannot open: no such file (looked for it and a name spelt so apart from "
       "letter case)\n"},
  };
  for (const auto& c : cases) {
    ProcessOptions options = as_nobody_when_root();
    options.args = c.args;
    const ProgramRun run = run_program_with(program, dir.path(), "", options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.err;
    EXPECT_EQ(run.status, 2) << c.err;
  }
  // The old file beside the closed folder is read as ever.
  ProcessOptions options = as_nobody_when_root();
  options.args = {"open.st"};
  EXPECT_EQ(run_program_with(program, dir.path(), "", options).status, 0);
  ASSERT_EQ(::chmod(dir.file("closed").c_str(), 0755), 0);
}

}  // namespace
