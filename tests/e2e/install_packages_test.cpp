// tools/install-packages, the one list of the Debian packages: on this
// machine, where the test command's groups are installed, and with a
// dpkg-query of the test's own that reports a package missing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

const std::string kScript = V2TO3_SOURCE_DIR "/tools/install-packages";

ProgramRun install_packages(const std::string& folder, const std::vector<std::string>& args,
                            const ProcessOptions& base = {}) {
  ProcessOptions options = base;
  options.args = {kScript};
  options.args.insert(options.args.end(), args.begin(), args.end());
  return run_program_with("/bin/bash", folder, "", options);
}

// The groups are those the README's test command installs before it builds,
// read from its own line, so that a fresh machine passes once that command
// has installed them. (With no such line the list is empty: a usage error.)
TEST(InstallPackages, ListsNothingWhereTheTestCommandsGroupsAreInstalled) {
  ScratchDir dir;
  ProcessOptions options;
  options.args = {"-c",
                  "eval \"$(grep '^groups=(' \"$0/tests/run-all.sh\")\"\n"
                  "exec bash \"$0/tools/install-packages\" --list \"${groups[@]}\"",
                  V2TO3_SOURCE_DIR};
  const ProgramRun run = run_program_with("/bin/bash", dir.path(), "", options);
  ASSERT_FALSE(run.err.starts_with("install-packages: no dpkg-query"))
      << "dpkg-query is missing (Debian: dpkg): " << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "") << "not installed here";
  EXPECT_EQ(run.err, "");
}

TEST(InstallPackages, AnUnknownGroupIsAUsageError) {
  ScratchDir dir;
  const ProgramRun run = install_packages(dir.path(), {"--list", "build", "everything"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("usage: tools/install-packages")) << run.err;
}

// A folder first on PATH whose dpkg-query says libcli11-dev is not installed,
// and whose apt-get and sudo only note that they were called.
class InstallPackagesMissing : public ::testing::Test {
 protected:
  void SetUp() override {
    write_text_file(fake_.file("dpkg-query"),
                    "#!/bin/sh\n"
                    "for last; do :; done\n"
                    "[ \"$last\" = libcli11-dev ] && exit 1\n"
                    "printf 'install ok installed'\n");
    for (const char* tool : {"apt-get", "sudo"}) {
      write_text_file(fake_.file(tool), "#!/bin/sh\necho \"$0 $*\" >>\"${0%/*}/called\"\nexit 1\n");
    }
    for (const char* tool : {"dpkg-query", "apt-get", "sudo"}) {
      ASSERT_EQ(::chmod(fake_.file(tool).c_str(), 0755), 0);
    }
    // A copy that nobody may read, wherever the source tree lies; the
    // folder is open to every user for the notes of the fake tools.
    script_ = copy_open_to_all(kScript, fake_);
    ASSERT_EQ(::chmod(fake_.path().c_str(), 0777), 0);
  }

  ProgramRun run_script(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    std::vector<std::string> with_path = {"-c", "PATH=\"$0:/usr/bin:/bin\" exec bash \"$@\"",
                                          fake_.path(), script_};
    with_path.insert(with_path.end(), args.begin(), args.end());
    ProcessOptions full = options;
    full.args = with_path;
    return run_program_with("/bin/bash", fake_.path(), "", full);
  }

  ScratchDir fake_;
  std::string script_;
};

TEST_F(InstallPackagesMissing, ListsWhatIsMissingOnce) {
  const ProgramRun run = run_script({"--list", "build", "build", "tests"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "libcli11-dev\n");
  EXPECT_FALSE(file_present(fake_.file("called")));
}

// Not root and no sudo that works without a password: the command to run,
// status 1, and no installer called.
TEST_F(InstallPackagesMissing, WithoutRootPrintsTheCommandAndStops) {
  const ProgramRun run = run_script({"build"}, as_nobody_when_root());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("  sudo apt-get update && sudo apt-get install -y libcli11-dev\n"),
            std::string::npos)
      << run.err;
  const Bytes called = read_whole_file(fake_.file("called"));
  // sudo is asked only whether it works without a password.
  EXPECT_EQ(std::string(called.begin(), called.end()), fake_.file("sudo") + " -n true\n");
}

}  // namespace
