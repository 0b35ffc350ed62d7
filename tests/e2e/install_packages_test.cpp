// tools/install-packages, the one list of the Debian packages: on this
// machine, where the test command's groups are installed, and with a
// dpkg-query of the test's own that reports a package missing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <memory>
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

namespace {

// Another apt that holds apt's lock, played by a Python of the test that
// holds a lock on a file of the scratch folder, which the script is told
// is apt's lock (INSTALL_PACKAGES_APT_LOCKS), so the machine's own apt is
// never touched. The fake apt-get fails as apt-get does while the lock is
// held, and notes its call once it gets it; the fake sudo runs what it is
// given, so the runs are the same as root and as another user.
class InstallPackagesLocked : public InstallPackagesMissing {
 protected:
  void SetUp() override {
    InstallPackagesMissing::SetUp();
    lock_ = fake_.file("lock-frontend");
    write_text_file(lock_, "");
    ASSERT_EQ(::chmod(lock_.c_str(), 0666), 0);
    write_text_file(fake_.file("apt-get"),
                    "#!/bin/sh\n"
                    "python3 - \"$INSTALL_PACKAGES_APT_LOCKS\" <<'EOF' || exit 100\n"
                    "import fcntl, sys\n"
                    "try:\n"
                    "    fcntl.lockf(open(sys.argv[1], 'r+'), fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                    "except OSError:\n"
                    "    sys.exit('E: Could not get lock ' + sys.argv[1])\n"
                    "EOF\n"
                    "echo \"apt-get $*\" >>\"${0%/*}/called\"\n");
    write_text_file(
        fake_.file("sudo"),
        "#!/bin/sh\n[ \"$1\" = -n ] && shift\n[ \"$1\" = true ] && exit 0\nexec \"$@\"\n");
  }

  // A process that holds the lock for the seconds given, started once it
  // holds it.
  std::unique_ptr<ProgramProcess> hold_lock(const std::string& seconds) {
    ProcessOptions options;
    options.args = {"-c",
                    "import fcntl, sys, time\n"
                    "f = open(sys.argv[1], 'r+')\n"
                    "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                    "print('held', flush=True)\n"
                    "time.sleep(float(sys.argv[2]))\n",
                    lock_, seconds};
    auto holder = std::make_unique<ProgramProcess>("/usr/bin/python3", fake_.path(), "", options);
    EXPECT_TRUE(holder->wait_for_output("held", deadline_after(std::chrono::seconds(10))))
        << "python3 (Debian: python3) holds no lock: " << holder->err();
    return holder;
  }

  // The script with the lock file and the longest wait given, as the
  // runner (its fake sudo makes no difference).
  ProgramRun run_locked(const std::string& wait) {
    const std::string command =
        "PATH=\"$0:/usr/bin:/bin\" INSTALL_PACKAGES_APT_LOCKS=\"$1\" "
        "INSTALL_PACKAGES_LOCK_WAIT=\"$2\" exec bash \"$3\" build";
    ProcessOptions options;
    options.args = {"-c", command, fake_.path(), lock_, wait, script_};
    return run_program_with("/bin/bash", fake_.path(), "", options);
  }

  std::string calls() const {
    if (!file_present(fake_.file("called"))) {
      return "";
    }
    const Bytes called = read_whole_file(fake_.file("called"));
    return std::string(called.begin(), called.end());
  }

  std::string lock_;
};

TEST_F(InstallPackagesLocked, WaitsForTheHolderSayingWhoItIs) {
  const std::unique_ptr<ProgramProcess> holder = hold_lock("3");
  const ProgramRun run = run_locked("60");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "install-packages: installing libcli11-dev\n"
            "install-packages: waiting for python3 (process " +
                std::to_string(holder->pid()) + "), which holds " + lock_ + "\n");
  EXPECT_EQ(run.err, "");
  // The update once it has the lock, then the install with the wait left.
  const std::string called = calls();
  EXPECT_TRUE(
      called.starts_with("apt-get update -qq\n"
                         "apt-get -o DPkg::Lock::Timeout="))
      << called;
  EXPECT_TRUE(called.ends_with(" install -y -qq libcli11-dev\n")) << called;
}

TEST_F(InstallPackagesLocked, GivesUpAfterTheWaitWithTheCommandToRun) {
  const std::unique_ptr<ProgramProcess> holder = hold_lock("30");
  const ProgramRun run = run_locked("2");
  EXPECT_EQ(run.status, 1);
  const std::string who =
      "python3 (process " + std::to_string(holder->pid()) + "), which holds " + lock_;
  EXPECT_EQ(run.out, "install-packages: installing libcli11-dev\ninstall-packages: waiting for " +
                         who + "\n");
  EXPECT_NE(run.err.find("install-packages: gave up after 2 seconds of waiting for " + who +
                         "; once it is done, run:\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(run.err.ends_with("apt-get update && " +
                                std::string(::geteuid() == 0 ? "" : "sudo ") +
                                "apt-get install -y libcli11-dev\n"))
      << run.err;
  EXPECT_EQ(calls(), "");
}

// A lock whose holder the kernel's list does not show (another
// container's apt) is waited for on apt-get's own words.
TEST_F(InstallPackagesLocked, ALockAptNamesIsWaitedForToo) {
  write_text_file(fake_.file("apt-get"),
                  "#!/bin/sh\n"
                  "echo x >>\"${0%/*}/tries\"\n"
                  "if [ \"$(wc -l <\"${0%/*}/tries\")\" -lt 3 ]; then\n"
                  "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 "
                  "(apt-get)' >&2\n"
                  "  exit 100\n"
                  "fi\n"
                  "echo \"apt-get $*\" >>\"${0%/*}/called\"\n");
  const ProgramRun run = run_locked("60");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "install-packages: installing libcli11-dev\n"
            "install-packages: waiting for another process that holds an apt lock\n");
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(calls().starts_with("apt-get update -qq\n")) << calls();
}

// What fails for another reason than a lock fails at once, with apt's
// words and status.
TEST_F(InstallPackagesLocked, AnotherFailureIsNotWaitedFor) {
  write_text_file(fake_.file("apt-get"),
                  "#!/bin/sh\necho 'E: The list of sources could not be read.' >&2\nexit 100\n");
  const ProgramRun run = run_locked("60");
  EXPECT_EQ(run.status, 100);
  EXPECT_EQ(run.out, "install-packages: installing libcli11-dev\n");
  EXPECT_EQ(run.err, "E: The list of sources could not be read.\n");
}

}  // namespace
