// The publication of outputs in process: the rule of what may be replaced,
// several files published in order or not at all, failures and exceptions
// that leave nothing, and the signal clean-up of a private folder.

#include "inspector/publish/output_publication.h"
#include "platform/common/output_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/publish/private_folder.h"
#include "support/fault_plan.h"
#include "support/folder_snapshot.h"
#include "support/scratch_dir.h"

namespace {

using namespace stinfo::publish;
using namespace v2to3::platform;

namespace fs = std::filesystem;

// The scratch folder is new for each test. Signal handling belongs to the whole process, so it is
// reset after each test, or one test's set-up would reach into the next.
class OutputPublicationTest : public ::testing::Test {
 protected:
  void TearDown() override { reset_output_signals(); }
  ScratchDir dir_;
};

// "the map" is the name of the output in messages, as in "cannot write the map". The inputs are
// file identities, not paths, so that an input is recognised under another name too.
OutputRules rules(bool overwrite, std::vector<FileIdentity> inputs = {}) {
  return OutputRules{"the map", overwrite, std::move(inputs)};
}

// Publishes "NEW" at out; answers what went to err (empty on success).
struct Outcome {
  bool ok;
  std::string err;
};

// The stream for standard output is only needed to make the call; it is dropped here, so a test
// that wants to see it must call publish_single_output itself.
Outcome publish_text(const std::string& out, const OutputRules& r,
                     const std::string& text = "NEW") {
  std::ostringstream standard_output;
  std::ostringstream err;
  const bool ok = publish_single_output(
      out, r, [&text](std::ostream& s) { s << text; }, standard_output, err);
  return {ok, err.str()};
}

std::string text_of(const std::string& path) {
  const Bytes bytes = read_whole_file(path);
  return std::string(bytes.begin(), bytes.end());
}

// The cases share one folder and run in order, each on what the ones before it left. "old.svg" and
// "link" are therefore refused first and replaced after, and by the end "link" is a plain file.
TEST_F(OutputPublicationTest, WhatAnExistingNameMayBecome) {
  write_text_file(dir_.file("input.st"), "INPUT");
  write_text_file(dir_.file("old.svg"), "OLD");
  write_text_file(dir_.file("target"), "TARGET");
  // Link targets are relative, so they are resolved in the scratch folder and not in the working
  // directory.
  ASSERT_EQ(::symlink("target", dir_.file("link").c_str()), 0);
  ASSERT_EQ(::symlink("input.st", dir_.file("link-to-input").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", dir_.file("dangling").c_str()), 0);
  // A hard link has no path to follow back to the input; only the file's identity shows that the
  // two are one.
  ASSERT_EQ(::link(dir_.file("input.st").c_str(), dir_.file("hard-link-to-input").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
  fs::create_directory(dir_.file("folder"));
  write_text_file(dir_.file("folder/keep"), "KEEP");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir_.file("socket");
  // Strictly less, because the copy below takes one byte more than the size, for the terminator.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Binding is what creates the socket's name in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::optional<FileIdentity> input = identity_of_path(dir_.file("input.st"));
  ASSERT_TRUE(input.has_value());
  const std::vector<FileIdentity> inputs = {*input};

  const struct {
    const char* name;
    bool overwrite;
    const char* refusal;  // nullptr: published
  } cases[] = {
      {"new.svg", false, nullptr},
      {"old.svg", false, "it exists (--overwrite replaces it)"},
      {"old.svg", true, nullptr},
      {"link", false, "it exists (--overwrite replaces it)"},
      {"link", true, nullptr},  // the link is replaced; its target stays
      {"dangling", true, "it is a link to nothing"},
      {"input.st", true, "it is an input of this run"},
      {"hard-link-to-input", true, "it is an input of this run"},
      {"link-to-input", true, "it is a link to an input of this run"},
      {"folder", true, "it is a folder"},
      {"folder/", true, "it is a folder"},
      {"new-folder/", false, "a name ending in / is a folder's"},
      {"fifo", true, "it is a FIFO"},
      {"socket", true, "it is a socket"},
  };
  for (const auto& c : cases) {
    // Taken anew for each case, since a published case changes the folder and the next one must be
    // compared with that.
    const FolderSnapshot before = snapshot_folder(dir_.path());
    const std::string out = dir_.file(c.name);
    const Outcome outcome = publish_text(out, rules(c.overwrite, inputs));
    const FolderSnapshot after = snapshot_folder(dir_.path());
    if (c.refusal == nullptr) {
      EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.err;
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(after.at(c.name), "file:NEW") << c.name;
    } else {
      EXPECT_FALSE(outcome.ok) << c.name;
      EXPECT_EQ(outcome.err, "stinfo: " + out + ": cannot write the map: " + c.refusal + "\n");
      // A refusal leaves every entry as it was, the links and their targets included.
      EXPECT_EQ(after, before) << c.name;
    }
    // Holds for success and refusal alike: no private folder may stay behind beside the output.
    EXPECT_EQ(new_hidden_entries(before, after), "") << c.name;
  }
  // Had the text been written through "link", this file would now hold "NEW".
  EXPECT_EQ(text_of(dir_.file("target")), "TARGET");
  EXPECT_EQ(text_of(dir_.file("input.st")), "INPUT");
  // A folder that is not there is named, as what the user must mend.
  const FolderSnapshot before = snapshot_folder(dir_.path());
  const Outcome missing = publish_text(dir_.file("missing/x.svg"), rules(false, inputs));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.err, "stinfo: " + dir_.file("missing/x.svg") +
                             ": cannot create: no such folder '" + dir_.file("missing") + "'\n");
  EXPECT_EQ(snapshot_folder(dir_.path()), before);
  ::close(sock);
}

// Overwriting is allowed here, so only the kind of the file stands in the way. The type is looked
// at again afterwards because a user who may write in /dev could otherwise end up with a plain
// file of that name.
TEST_F(OutputPublicationTest, ADeviceIsNeverReplaced) {
  const Outcome outcome = publish_text("/dev/null", rules(true));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.err, "stinfo: /dev/null: cannot write the map: it is a device\n");
  struct stat info {};
  ASSERT_EQ(::lstat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Overwriting is allowed, so "OLD" survives only because the text goes elsewhere until it is
// complete. The exception must reach the caller after the clean-up, not be turned into a false
// result.
TEST_F(OutputPublicationTest, AnExceptionWhileWritingLeavesNothing) {
  write_text_file(dir_.file("map.svg"), "OLD");
  const FolderSnapshot before = snapshot_folder(dir_.path());
  std::ostringstream standard_output;
  std::ostringstream err;
  EXPECT_THROW(publish_single_output(
                   dir_.file("map.svg"), rules(true),
                   [](std::ostream& s) {
                     s << "HALF";
                     throw std::runtime_error("cut short");
                   },
                   standard_output, err),
               std::runtime_error);
  EXPECT_EQ(snapshot_folder(dir_.path()), before);
}

TEST_F(OutputPublicationTest, StandardOutputIsWrittenAndItsFailureReported) {
  std::ostringstream good;
  std::ostringstream err;
  EXPECT_TRUE(publish_single_output(
      "-", rules(false), [](std::ostream& s) { s << "MAP"; }, good, err));
  EXPECT_EQ(good.str(), "MAP");
  std::ostringstream bad;
  // With the bit set beforehand, everything written to the stream fails, as on a closed pipe or a
  // full disk.
  bad.setstate(std::ios::badbit);
  EXPECT_FALSE(publish_single_output(
      "-", rules(false), [](std::ostream& s) { s << "MAP"; }, bad, err));
  EXPECT_EQ(err.str(), "stinfo: standard output: cannot write the map\n");
  EXPECT_FALSE(file_present(dir_.file("-")));
}

// An export as a library writes it: files it names itself in the private
// folder, published main file first.
struct Export {
  std::string main;
  // Holds the main file too, as its first entry.
  std::vector<std::string> names;
};

// The tests rely on this order: names[0] is the .shp and equals main, names[1] is the .shx,
// names[2] the .dbf and names[3] the .prj.
Export shapefile_names(const ScratchDir& dir) {
  Export e;
  e.main = dir.file("out.shp");
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
    e.names.push_back(dir.file(std::string("out") + ext));
  }
  return e;
}

TEST_F(OutputPublicationTest, EveryFileOfAnOutputIsCheckedBeforeAnyIsWritten) {
  const Export e = shapefile_names(dir_);
  // Only the third of the four names is taken, so a check that stopped at the main file would miss
  // it.
  write_text_file(dir_.file("out.dbf"), "USER'S");
  const FolderSnapshot before = snapshot_folder(dir_.path());
  std::ostringstream err;
  OutputPublication publication(rules(false), err);
  EXPECT_FALSE(publication.begin(e.names));
  EXPECT_EQ(err.str(), "stinfo: " + dir_.file("out.dbf") +
                           ": cannot write the map: it exists (--overwrite replaces it)\n");
  // A refused begin() has created nothing, not even the private folder.
  EXPECT_EQ(snapshot_folder(dir_.path()), before);
}

TEST_F(OutputPublicationTest, SeveralFilesArePublishedInOrderAndUnfinishedOnesRemoved) {
  const Export e = shapefile_names(dir_);
  std::ostringstream err;
  {
    // The inner scope matters: the publication's destructor must have run before the folder is
    // looked at.
    OutputPublication publication(rules(false), err);
    ASSERT_TRUE(publication.begin(e.names));
    const std::string folder = publication.private_folder();
    // The private folder lies right beside the outputs, so moving a file into place does not cross
    // into another file system.
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(dir_.path()));
    for (const std::string& name : e.names) {
      // Each file holds its own extension, so the snapshot below shows that each landed under the
      // right name.
      write_text_file(publication.staged_path(name), fs::path(name).extension().string());
    }
    // A library's own scratch file, never published.
    write_text_file(folder + "/out.shp.tmp-journal", "X");
    // The .prj is declared and written but not listed here, so it must vanish with the private
    // folder, like the journal.
    EXPECT_TRUE(
        publication.publish({publication.staged_path(e.main), publication.staged_path(e.names[1]),
                             publication.staged_path(e.names[2])}));
  }
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(snapshot_folder(dir_.path()),
            (FolderSnapshot{
                {"out.shp", "file:.shp"}, {"out.shx", "file:.shx"}, {"out.dbf", "file:.dbf"}}));
  {
    // Written but never published: nothing of it stays.
    OutputPublication publication(rules(true), err);
    // The three names exist by now, so begin() needs the rules that allow overwriting.
    ASSERT_TRUE(publication.begin(e.names));
    write_text_file(publication.staged_path(e.main), "UNFINISHED");
  }
  EXPECT_EQ(snapshot_folder(dir_.path()).size(), 3U);
  // The earlier content is still there: leaving the scope without publish() gives up the new files
  // and does not touch the old.
  EXPECT_EQ(text_of(e.main), ".shp");
}

// Without overwriting, the .shp must disappear again; with it, the earlier .shp must come back. A
// folder of its own for each round keeps the first round's out.shx from failing the second round's
// begin().
TEST_F(OutputPublicationTest, AFailedRenameUndoesThisRunsFilesAndKeepsTheEarlierOnes) {
  for (const bool overwrite : {false, true}) {
    const ScratchDir dir;
    const Export e = shapefile_names(dir);
    if (overwrite) {
      write_text_file(e.main, "EARLIER SHP");
    }
    std::ostringstream err;
    OutputPublication publication(rules(overwrite), err);
    ASSERT_TRUE(publication.begin(e.names));
    for (const std::string& name : e.names) {
      write_text_file(publication.staged_path(name), "NEW");
    }
    // The .shx's name turns into a folder after the check: the .shp is
    // placed, then taken back.
    fs::create_directory(dir.file("out.shx"));
    FolderSnapshot expected{{"out.shx", "folder"}};
    if (overwrite) {
      expected["out.shp"] = "file:EARLIER SHP";
    }
    EXPECT_FALSE(publication.publish(
        {publication.staged_path(e.main), publication.staged_path(e.names[1])}));
    // The reason depends on the rules: with overwriting, what stands in the way is named by its
    // kind; without it, the message says that the name was free at the check and has been taken
    // since.
    EXPECT_EQ(err.str(), "stinfo: " + dir.file("out.shx") + ": cannot write the map: " +
                             (overwrite ? "it is a folder"
                                        : "another file took the name meanwhile; it is left as "
                                          "it is") +
                             "\n");
    // The publication is still alive here, so publish() itself must have undone everything and
    // removed the private folder, without waiting for the destructor.
    EXPECT_EQ(snapshot_folder(dir.path()), expected) << overwrite;
  }
}

// Where no second name can be made for the earlier file (here a user may
// not hard-link another user's file), --overwrite moves it aside instead,
// so a failure after its name was taken still puts it back.
TEST_F(OutputPublicationTest, AnEarlierFileThatCannotBeLinkedIsStillKept) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run the publication as another user";
  }
  constexpr uid_t kNobody = 65534;
  const ScratchDir dir;
  const Export e = shapefile_names(dir);
  write_text_file(e.main, "EARLIER SHP");
  // The folder belongs to root; the other user must be able to create and rename files in it.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  // The child reports by its exit code: 3 to 5 for a set-up that did not work out, 6 if publish()
  // succeeded against expectation, 0 if it failed as it should. It leaves by _exit, so the scratch
  // folder's destructor does not run there and delete what the parent is about to look at.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after giving up root the process may no longer change it.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(3);
    }
    // Tries out whether the system refuses such a link; where it allows one, the case cannot arise
    // and the parent skips the test.
    if (::link(e.main.c_str(), dir.file("probe").c_str()) == 0) {
      ::_exit(4);  // hard links are allowed here after all
    }
    std::ostringstream err;
    OutputPublication publication(rules(true), err);
    if (!publication.begin(e.names)) {
      ::_exit(5);
    }
    for (const std::string& name : e.names) {
      write_text_file(publication.staged_path(name), "NEW");
    }
    // Takes the second file's name after the check, so that publish() fails once out.shp already
    // has its new content.
    fs::create_directory(dir.file("out.shx"));
    ::_exit(
        publication.publish({publication.staged_path(e.main), publication.staged_path(e.names[1])})
            ? 6
            : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 4) {
    GTEST_SKIP() << "this system lets a user hard-link another user's file";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The earlier file is back under its name, and neither the private folder nor the name it was
  // moved to remains.
  EXPECT_EQ(snapshot_folder(dir.path()),
            (FolderSnapshot{{"out.shp", "file:EARLIER SHP"}, {"out.shx", "folder"}}));
}

TEST_F(OutputPublicationTest, OnlyDeclaredFilesOfThePrivateFolderArePublished) {
  const Export e = shapefile_names(dir_);
  std::ostringstream err;
  OutputPublication publication(rules(false), err);
  ASSERT_TRUE(publication.begin(e.names));
  // It lies in the private folder, but begin() was never told of it.
  const std::string stray = publication.private_folder() + "/out.qix";
  write_text_file(stray, "INDEX");
  // A library's own folders there go too, with what is in them.
  std::filesystem::create_directories(publication.private_folder() + "/sub/deeper");
  write_text_file(publication.private_folder() + "/sub/deeper/part.csv", "PART");
  write_text_file(publication.staged_path(e.main), "NEW");
  // The main file is declared and comes first in the list, yet it is not published either: one
  // stray name fails the whole call.
  EXPECT_FALSE(publication.publish({publication.staged_path(e.main), stray}));
  EXPECT_EQ(err.str(), "stinfo: " + stray +
                           ": cannot write the map: not a file this output was "
                           "checked for\n");
  EXPECT_EQ(snapshot_folder(dir_.path()), FolderSnapshot{});
  // The two names lie in different folders. The call throws instead of returning false as a
  // refusal does.
  EXPECT_THROW(publication.begin({dir_.file("a"), "/elsewhere/b"}), std::logic_error);
}

// What a process killed outright left: the folders named after its number
// go with everything in them, and only those; no link is followed, and a
// name that merely looks alike stays.
TEST_F(OutputPublicationTest, TheFoldersAProcessLeftAreRemovedByItsNumber) {
  // Someone else's, and things of the process's name that are no folder.
  const std::string pid = std::to_string(::getpid());
  fs::create_directories(dir_.file("elsewhere/sub"));
  write_text_file(dir_.file("elsewhere/kept"), "KEPT");
  // One digit more: for process 123 this is 1230, which a comparison without the closing dash
  // would take for the same process.
  fs::create_directory(dir_.file(".stinfo-" + pid + "0-aaaaaa"));
  write_text_file(dir_.file(".stinfo-" + pid + "0-aaaaaa/kept"), "KEPT");
  // Here the process's number stands in the second place, where it does not count.
  fs::create_directory(dir_.file(".stinfo-1-" + pid + "-a"));
  write_text_file(dir_.file(".stinfo-" + pid + "-file"), "KEPT");
  // The name fits, but it is a link: it must stay, and what it points to must not be emptied.
  fs::create_directory_symlink("elsewhere", dir_.file(".stinfo-" + pid + "-link"));
  // Taken before the process's own folders are made, so equality at the end means that these went
  // and nothing else did.
  const FolderSnapshot before = snapshot_folder(dir_.path());

  PrivateFolder own;
  ASSERT_EQ(make_private_folder(dir_.path(), own), 0);
  const std::string name = fs::path(own.path).filename().string();
  ASSERT_EQ(name.rfind(".stinfo-" + pid + "-", 0), 0U) << name;
  // The X's stand for six characters that vary from folder to folder; only the length can be
  // checked.
  EXPECT_EQ(name.size(), std::string(".stinfo-" + pid + "-XXXXXX").size()) << name;
  // Two folders it left, with files, links out and an empty folder inside.
  const std::string second = dir_.file(".stinfo-" + pid + "-bbbbbb");
  fs::create_directory(second);
  for (const std::string& folder : {own.path, second}) {
    write_text_file(folder + "/map.gpkg", "NEW");
    write_text_file(folder + "/map.gpkg-journal", "NEW");
    // Both links lead out of the folder. The links themselves must go, while "elsewhere" and its
    // files, which are part of the snapshot, stay.
    fs::create_symlink(dir_.file("elsewhere/kept"), folder + "/to-a-file");
    fs::create_directory_symlink(dir_.file("elsewhere"), folder + "/to-a-folder");
  }
  fs::create_directory(second + "/empty");

  remove_private_folders_of(dir_.path(), ::getpid());
  EXPECT_EQ(snapshot_folder(dir_.path()), before);
}

// A private folder whose journal cannot be opened or read may hold a
// commit: it is kept for the next run's recovery to judge, and goes once
// its journal is seen to hold none.
TEST_F(OutputPublicationTest, APrivateFolderThatMayHoldACommitIsKept) {
  const std::string folder = dir_.file(".stinfo-" + std::to_string(::getpid()) + "-cccccc");
  fs::create_directory(folder);
  write_text_file(folder + "/.stinfo-commit-1.journal", "");
  const FaultPlan plans[] = {
      {.op = FaultOp::kOpen, .path = ".stinfo-commit-1.journal", .nth = 1},
      {.op = FaultOp::kRead, .nth = 1},
  };
  for (const FaultPlan& plan : plans) {
    set_fault_plan(plan);
    remove_private_folders_of(dir_.path(), ::getpid());
    EXPECT_TRUE(fault_has_struck());
    clear_fault_plan();
    EXPECT_TRUE(fs::exists(folder)) << static_cast<int>(plan.op);
  }
  remove_private_folders_of(dir_.path(), ::getpid());
  EXPECT_FALSE(fs::exists(folder));
}

// A signal that ends the process removes its private folders, whatever the
// files in them are called, and the process ends by that signal.
TEST_F(OutputPublicationTest, ASignalRemovesThePrivateFoldersAndEndsByThatSignal) {
  // EXPECT_EXIT runs the block in a child process, so the signal ends only that one. Ending by a
  // signal runs no destructors, so the folders can only go through the signal clean-up.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    EXPECT_EXIT(
        {
          arm_output_signals();
          PrivateFolder first;
          PrivateFolder second;
          if (make_private_folder(dir_.path(), first) != 0 ||
              make_private_folder(dir_.path(), second) != 0) {
            // An ordinary exit never satisfies KilledBySignal, so this code and the 4 below fail
            // the test whatever their value.
            std::_Exit(3);
          }
          for (int i = 0; i < 300; ++i) {  // more than one listing buffer
            write_text_file(first.path + "/layer-" + std::to_string(i) + ".a-long-extension", "x");
          }
          fs::create_directory(second.path + "/empty");
          (void)::raise(signal_number);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(signal_number), "");
    EXPECT_EQ(snapshot_folder(dir_.path()), FolderSnapshot{}) << signal_number;
  }
}

// A helper process with a private folder of its own: the signal is passed
// on to it, it removes its folder, and only then does this process end.
TEST_F(OutputPublicationTest, ASignalIsPassedOnToAHelperThatCleansUpItsOwnFolder) {
  // The order is the point: the helper reports through the pipe once its folder and file exist,
  // and only then does this process set up its signals, name the helper and raise SIGTERM. A
  // signal sent earlier could find no folder to remove.
  EXPECT_EXIT(
      {
        int ready[2];
        if (::pipe(ready) != 0) {
          std::_Exit(3);
        }
        const pid_t helper = ::fork();
        if (helper == 0) {
          PrivateFolder own;
          if (make_private_folder(dir_.path(), own) != 0) {
            std::_Exit(3);
          }
          write_text_file(own.path + "/helper.gpkg-journal", "x");
          (void)::write(ready[1], "r", 1);
          (void)::alarm(10);  // a bound, should the signal never come
          // pause() returns after a handler has run, so the loop keeps the helper waiting until a
          // signal really ends it.
          for (;;) {
            ::pause();
          }
        }
        char byte = 0;
        if (helper < 0 || ::read(ready[0], &byte, 1) != 1) {
          std::_Exit(3);
        }
        arm_output_signals();
        pass_signals_to_child(helper);
        (void)::raise(SIGTERM);
        std::_Exit(4);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  // Looked at as soon as the first process has ended. Had it not waited for the helper, the
  // helper's folder could still be here.
  EXPECT_EQ(snapshot_folder(dir_.path()), FolderSnapshot{});
}

}  // namespace
