// The README's loop that converts a folder of files, run as the README
// gives it: its code block is taken from README.md, with the built
// translator first on PATH.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The first code block of the README's section on converting a folder;
// empty when there is none.
std::string readme_batch_loop() {
  std::ifstream in(V2TO3_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const std::size_t section = readme.find("\n## Converting a folder of files\n");
  const std::string fence = "\n```\n";
  const std::size_t open = readme.find(fence, section);
  if (section == std::string::npos || open == std::string::npos) {
    return "";
  }
  const std::size_t start = open + fence.size();
  const std::size_t close = readme.find(fence, start - 1);
  return close == std::string::npos ? "" : readme.substr(start, close + 1 - start);
}

// Runs the loop in folder, with v2to3 the built translator (names sorted
// byte by byte, whatever the runner's locale).
ProgramRun run_loop(const ScratchDir& tools, const std::string& folder) {
  const std::string loop = readme_batch_loop();
  EXPECT_NE(loop, "") << "no code block in the README's section";
  write_text_file(tools.file("loop.sh"), loop);
  EXPECT_EQ(::symlink(V2TO3_PROGRAM, tools.file("v2to3").c_str()), 0);
  return run_program_args(
      "/bin/bash", folder,
      {"-c", "LC_ALL=C PATH=\"$0:$PATH\" exec bash \"$0/loop.sh\"", tools.path()});
}

void make_street_file(const std::string& path, const std::string& title) {
  V2StreetFile f;
  f.title = title;
  f.names = {"MAIN ST"};
  f.segments = {{0, 10, 0, 10, 0, 0}, {10, 20, 10, 20, 0, 1}};
  f.addresses = {{100, "N", 198, "", "ST"}, {200, "", 298, "", "ST"}};
  write_whole_file(path, build_v2_street_file(f));
}

TEST(ReadmeBatchLoop, ConvertsLowerAndUpperCaseNamesAndReportsTheAmbiguousPair) {
  ScratchDir tools;
  ScratchDir dir;
  make_street_file(dir.file("lower.st"), "Lower");
  make_street_file(dir.file("UPPER.ST"), "Upper");
  // Two files spelt alike apart from case: the second is not found.
  make_street_file(dir.file("chicago.st"), "Chicago");
  make_street_file(dir.file("CHICAGO.ST"), "Chicago upper");
  make_street_file(dir.file("chicago.2019.st"), "Dotted");
  const ProgramRun run = run_loop(tools, dir.path());

  EXPECT_EQ(run.status, 0) << run.err;
  // *.st in name order, then *.ST.
  EXPECT_EQ(run.out,
            "chicago.2019.st: rename it first (a name is cut at its first dot)\n"
            "CHICAGO.ST failed\n");
  EXPECT_EQ(run.err, "");
  for (const char* converted : {"new/lower", "new/UPPER", "new/chicago"}) {
    for (const char* extension : {".st1", ".st2", ".st3"}) {
      EXPECT_TRUE(file_present(dir.file(std::string(converted) + extension)))
          << converted << extension;
    }
    const Bytes log = read_whole_file(dir.file(std::string(converted) + ".log"));
    EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\nComplete.\nbye!")) << converted;
  }
  EXPECT_FALSE(file_present(dir.file("new/CHICAGO.st1")));
  const Bytes log = read_whole_file(dir.file("new/CHICAGO.log"));
  EXPECT_TRUE(std::string(log.begin(), log.end()).ends_with("\nFile not found. \nbye!"));
}

TEST(ReadmeBatchLoop, FolderWithoutStreetFilesStaysSilentAndUntouched) {
  ScratchDir tools;
  ScratchDir dir;
  write_text_file(dir.file("notes.txt"), "no street files here\n");
  const ProgramRun run = run_loop(tools, dir.path());

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"notes.txt"});
}

}  // namespace
