// The README's loop that converts a folder of files, run as the README
// gives it: its code block is taken from README.md. Once with the built
// translator first on PATH, for its cases; and once as a new user meets
// it after the build, through the Quick start's own set-up line, with
// nothing else on PATH. (The Quick start's build itself, in a fresh clone,
// is .ci/stinfo-checks.sh's.)

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/doc_blocks.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The first code block of the README's section on converting a folder;
// empty when there is none.
std::string readme_batch_loop(const std::string& readme) {
  for (const DocBlock& block : fenced_blocks(readme)) {
    if (block.section == "Converting a folder of files") {
      return block.text;
    }
  }
  return "";
}

// The Quick start's indented command lines ("    bash ...") that install
// the programs; empty when there is none.
std::string readme_set_up_line(const std::string& readme) {
  const std::size_t start = readme.find("\n## Quick start\n");
  const std::size_t end = readme.find("\n## ", start + 1);
  std::istringstream section(readme.substr(start, end - start));
  std::string line;
  while (std::getline(section, line)) {
    if (line.starts_with("    cmake --install")) {
      return line.substr(4) + "\n";
    }
  }
  return "";
}

// Runs the loop in folder, with v2to3 the built translator (names sorted
// byte by byte, whatever the runner's locale).
ProgramRun run_loop(const ScratchDir& tools, const std::string& folder) {
  const std::string loop = readme_batch_loop(read_text(V2TO3_SOURCE_DIR "/README.md"));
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

std::string text_of(const std::string& path) {
  const Bytes bytes = read_whole_file(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(ReadmeBatchLoop, ConvertsEveryLetterCaseAndReportsTheAmbiguousPair) {
  ScratchDir tools;
  ScratchDir dir;
  make_street_file(dir.file("lower.st"), "Lower");
  make_street_file(dir.file("UPPER.ST"), "Upper");
  make_street_file(dir.file("Mixed.St"), "Mixed");
  // Two files spelt alike apart from case: the upper one is not found.
  make_street_file(dir.file("chicago.st"), "Chicago");
  make_street_file(dir.file("CHICAGO.ST"), "Chicago upper");
  make_street_file(dir.file("chicago.2019.st"), "Dotted");
  const ProgramRun run = run_loop(tools, dir.path());

  EXPECT_EQ(run.status, 0) << run.err;
  // Byte order: upper case first.
  EXPECT_EQ(run.out,
            "CHICAGO.ST failed\n"
            "chicago.2019.st: rename it first (a name is cut at its first dot)\n");
  EXPECT_EQ(run.err, "");
  for (const char* file : {"lower.st", "UPPER.ST", "Mixed.St", "chicago.st"}) {
    const std::string converted = std::string("new/") + file;
    const std::string base = converted.substr(0, converted.rfind('.'));
    for (const char* extension : {".st1", ".st2", ".st3"}) {
      EXPECT_TRUE(file_present(dir.file(base + extension))) << base << extension;
    }
    EXPECT_TRUE(text_of(dir.file(base + ".log"))
                    .ends_with("\nComplete.\nbye!\nstreet file: " + std::string(file) + "\n"))
        << base;
  }
  EXPECT_FALSE(file_present(dir.file("new/CHICAGO.st1")));
  EXPECT_TRUE(text_of(dir.file("new/CHICAGO.log"))
                  .ends_with("\nFile not found. \nbye!\nstreet file: CHICAGO.ST\n"));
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

// A new user's second hour: the Quick start's set-up line typed in the
// project folder once the programs are built, and the loop typed in the
// folder of the street files, with nothing on PATH but what the system
// has. The project folder is the one these tests were built from, its
// build folder this very build.
TEST(ReadmeBatchLoop, WorksAsTypedAfterTheQuickStartsSetUpLine) {
  ScratchDir work;
  const std::string readme = read_text(V2TO3_SOURCE_DIR "/README.md");
  const std::string set_up = readme_set_up_line(readme);
  const std::string loop = readme_batch_loop(readme);
  ASSERT_NE(set_up, "") << "no set-up line in the Quick start";
  ASSERT_NE(loop, "");
  const std::string project = work.file("v2to3");
  std::filesystem::create_directories(project + "/build");
  std::filesystem::create_directory_symlink(V2TO3_BUILD_DIR, project + "/build/release");

  const std::string system_path = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  const std::string home = work.file("home");
  std::filesystem::create_directory(home);
  const std::string env = "env -i HOME='" + home + "' PATH='" + system_path + "' LC_ALL=C JOBS=4 ";
  const std::string streets = work.file("streets");
  std::filesystem::create_directory(streets);
  make_street_file(streets + "/CHICAGO.ST", "Chicago");
  make_street_file(streets + "/Oakdale.St", "Oakdale");
  make_street_file(streets + "/springfield.st", "Springfield");
  make_street_file(streets + "/oak.2019.st", "Dotted");
  write_text_file(work.file("typed.sh"),
                  "cd '" + project + "'\n" + set_up + "cd '" + streets + "'\n" + loop);
  const ProgramRun run =
      run_program_args("/bin/bash", streets, {"-c", env + "bash '" + work.file("typed.sh") + "'"},
                       "", std::chrono::minutes(2));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
            "oak.2019.st: rename it first (a name is cut at its first dot)\n")
      << run.out;
  EXPECT_EQ(run.out.find("failed"), std::string::npos) << run.out;
  for (const char* file : {"CHICAGO.ST", "Oakdale.St", "springfield.st"}) {
    const std::string name(file);
    const std::string base = streets + "/new/" + name.substr(0, name.find('.'));
    for (const char* extension : {".st1", ".st2", ".st3"}) {
      EXPECT_TRUE(file_present(base + extension)) << base << extension;
    }
    EXPECT_TRUE(text_of(base + ".log").ends_with("\nComplete.\nbye!\nstreet file: " + name + "\n"))
        << text_of(base + ".log");
  }
  EXPECT_FALSE(file_present(streets + "/new/oak.log"));
  // The installed stinfo, on PATH the same way, checks the folder.
  const ProgramRun check = run_program_args(
      "/bin/bash", streets,
      {"-c", env + "PATH=\"" + home + "/.local/bin:$PATH\" stinfo --compare . new"});
  EXPECT_EQ(check.out.substr(0, check.out.find("\nchange:")),
            "./CHICAGO.ST: no differences\n"
            "./Oakdale.St: no differences\n"
            "./oak.2019.st: no set\n"
            "./springfield.st: no differences\n"
            "4 old files in .: 3 without differences, 1 without a set");
  EXPECT_EQ(check.status, 1);
}

}  // namespace
