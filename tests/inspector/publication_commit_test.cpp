// The commit of a publication in process: its journal, every system call
// of it failed in turn through the fault seam (for --svg, --html and an
// output of several files), a process killed at each of its renames, links
// and unlinks and the next run's recovery, and what may appear at OUT or
// happen to its folder between the check and the rename.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "inspector/command/stinfo_command.h"
#include "inspector/load/street_input.h"
#include "inspector/publish/commit_journal.h"
#include "inspector/publish/output_publication.h"
#include "inspector/publish/reader_recovery.h"
#include "platform/publish/folder_files.h"
#include "platform/publish/private_folder.h"
#include "street_file_builder.h"
#include "support/fault_plan.h"
#include "support/folder_snapshot.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

using namespace stinfo::command;
using namespace stinfo::load;
using namespace stinfo::publish;
using namespace v2to3::platform;

namespace fs = std::filesystem;

// A seam that runs a script at each fault point.
class ScriptSeam final : public FaultSeam {
 public:
  std::function<int(FaultOp, const char*)> script;
  int error_for(FaultOp op, const char* path) override { return script ? script(op, path) : 0; }
};

// Fails the nth call of op with EIO; without flags, a file system that
// knows no rename flag. seen counts the calls of op.
void fail_nth(ScriptSeam& seam, FaultOp op, int nth, bool flags, int& seen) {
  seam.script = [op, nth, flags, &seen](FaultOp at, const char*) {
    if (!flags && at == FaultOp::kRenameFlag) {
      return EINVAL;
    }
    return at == op && ++seen == nth ? EIO : 0;
  };
  install_fault_seam(&seam);
}

class PublicationCommitTest : public ::testing::Test {
 protected:
  void TearDown() override {
    install_fault_seam(nullptr);
    clear_fault_plan();
    reset_output_signals();
  }
  ScratchDir dir_;
};

std::string text_of(const std::string& path) {
  const Bytes bytes = read_whole_file(path);
  return {bytes.begin(), bytes.end()};
}

TEST_F(PublicationCommitTest, AJournalReadsBackAsWrittenAndACutOneAsNotBegun) {
  CommitJournal journal;
  journal.steps.push_back({CommitStep::kPlace,
                           "a b\n.shp",
                           "a b\n.shp",
                           ".stinfo-commit.earlier-0",
                           {{1, 2}, 10, 1700000000123456789, 0xFEDCBA9876543210ULL},
                           true,
                           true,
                           {{3, 4}, 20, 1600000000000000001, 0}});
  journal.steps.push_back({CommitStep::kSetAside,
                           "o.prj",
                           "",
                           ".stinfo-commit.unwritten-3",
                           {},
                           true,
                           true,
                           {{5, 6}, 7, 8, 0}});
  const std::string text = encode_journal(journal);
  EXPECT_EQ(text.substr(0, 25), "Pstinfo commit journal 2\n");
  CommitJournal back;
  ASSERT_EQ(decode_journal(text, back), JournalReading::kCommit);
  EXPECT_FALSE(back.committed);
  ASSERT_EQ(back.steps.size(), 2U);
  EXPECT_EQ(back.steps[0].final_name, "a b\n.shp");
  EXPECT_EQ(back.steps[0].placed.identity, (FileIdentity{1, 2}));
  EXPECT_EQ(back.steps[0].placed.modified_ns, 1700000000123456789);
  EXPECT_EQ(back.steps[0].placed.digest, 0xFEDCBA9876543210ULL);
  EXPECT_TRUE(back.steps[0].earlier.same_file_as({{3, 4}, 20, 1600000000000000001, 0}));
  EXPECT_EQ(back.steps[1].earlier.size, 7U);
  EXPECT_EQ(back.steps[1].kind, CommitStep::kSetAside);
  EXPECT_EQ(back.steps[1].aside, ".stinfo-commit.unwritten-3");
  std::string committed = text;
  committed[0] = 'C';
  ASSERT_EQ(decode_journal(committed, back), JournalReading::kCommit);
  EXPECT_TRUE(back.committed);
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    EXPECT_EQ(decode_journal(text.substr(0, cut), back), JournalReading::kNotBegun) << cut;
  }
  // What no run of this program writes is unreadable, never taken for a
  // journal cut short: a name that leads out of its folder, another
  // heading, bytes past the end, a length no name has.
  std::vector<std::string> hostile{text + "x", "X" + text.substr(1),
                                   "P" + std::string("stinfo commit journal 3\n") + text.substr(25),
                                   // the journal of the earlier version, which recorded no stamp
                                   "Pstinfo commit journal 1\n1 \np 1 x 1 x 0  1 2 1 3 4\nend\n"};
  for (const char* name : {"../o.shp", "sub/o.shp", "..", ""}) {
    CommitJournal escaping = journal;
    escaping.steps[0].final_name = name;
    hostile.push_back(encode_journal(escaping));
  }
  // A length of 2^64 - 1 wraps to nothing once one is added to it: the
  // name would be all the rest, taken again as the next name.
  hostile.push_back(
      "Pstinfo commit journal 2\n1 \np 18446744073709551615 1 x 1 x 0 0 0 0 0 0 0 0\nend\n");
  hostile.push_back("Pstinfo commit journal 2\n1 \np 99999 o.shp ");
  for (const std::string& bad : hostile) {
    EXPECT_EQ(decode_journal(bad, back), JournalReading::kUnreadable) << bad;
  }
}

// A small street file, and the command lines of the outputs of one file.
std::string sample_input(const ScratchDir& dir) {
  V2StreetFile f;
  f.segments.push_back({0, 100, 0, 50, 0, 0});
  f.addresses.push_back({100, "N", 198, "", "ST"});
  f.names = {"MAIN"};
  write_whole_file(dir.file("in.st"), build_v2_street_file(f));
  return dir.file("in.st");
}

int run(const std::vector<std::string>& args, std::string& err_text,
        std::string* out_text = nullptr) {
  std::vector<const char*> argv{"stinfo"};
  for (const std::string& a : args) {
    argv.push_back(a.c_str());
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_stinfo(static_cast<int>(argv.size()), argv.data(), out, err);
  err_text = err.str();
  if (out_text != nullptr) {
    *out_text = out.str();
  }
  return status;
}

// What the next publication into dir says as it recovers.
std::string recovery_in(const ScratchDir& dir) {
  std::ostringstream err;
  {
    OutputPublication next({"the map", false, {}}, err);
    EXPECT_TRUE(next.begin({dir.file("new.svg")}));
  }
  return err.str();
}

// After a whole output whose clean-up failed, the run said so and left its
// private folder. Where the journal's unlink failed, the next run reads the
// journal as a commit published whole, not one cut short, and clears the
// folder. Where the journal went and the folder's removal failed, nothing
// is left to recover: the next run says nothing while this process, its
// maker, lives (a run after it removes the folder; here the test does).
void expect_whole_with_clean_up_left(const ScratchDir& dir, const std::string& err,
                                     const std::string& main, const std::string& what) {
  const std::string start =
      "stinfo: " + main + ": " + what + " was written whole, but its clean-up did not finish: ";
  EXPECT_EQ(err.rfind(start + dir.path() + "/.stinfo-", 0), 0U) << err;
  EXPECT_EQ(err.substr(err.size() - 9), " is left\n") << err;
  const std::string left = err.substr(start.size(), err.size() - 9 - start.size());
  bool journal_left = false;
  for (const auto& entry : fs::directory_iterator(left)) {
    journal_left = journal_left || entry.path().filename().string().starts_with(".stinfo-commit");
  }
  if (journal_left) {
    EXPECT_EQ(recovery_in(dir),
              "stinfo: " + main + ": it was published whole, and its clean-up had not finished\n");
  } else {
    EXPECT_EQ(recovery_in(dir), "");
    fs::remove_all(left);
  }
}

constexpr FaultOp kPublicationOps[] = {
    FaultOp::kLookUp,     FaultOp::kMkdir,       FaultOp::kCreate,     FaultOp::kWrite,
    FaultOp::kFsync,      FaultOp::kRename,      FaultOp::kLink,       FaultOp::kDelete,
    FaultOp::kLock,       FaultOp::kUnnamedFile, FaultOp::kFolderRead, FaultOp::kOpen,
    FaultOp::kModeChange,
};

// Every call of the publication failed in turn, on a file system with the
// rename flags and on one without them (where links do the work): a run
// fails with status 2 and a message and leaves the folder as it was, or
// (a failure past the commit, in its clean-up) publishes the whole output
// and leaves nothing else.
TEST_F(PublicationCommitTest, EveryCallOfASingleFileOutputFailedInTurn) {
  const std::string input = sample_input(dir_);
  std::string err;
  ASSERT_EQ(run({"--svg", dir_.file("whole.svg"), input}, err), 0) << err;
  ASSERT_EQ(run({"--html", dir_.file("whole.html"), input}, err), 0) << err;
  const std::string whole_map = text_of(dir_.file("whole.svg"));
  const std::string whole_page = text_of(dir_.file("whole.html"));
  ScriptSeam seam;
  int struck = 0;
  for (const char* option : {"--svg", "--html"}) {
    const std::string out = dir_.file(std::string("out.") + (option[2] == 's' ? "svg" : "html"));
    const std::string& whole = option[2] == 's' ? whole_map : whole_page;
    for (const bool overwrite : {false, true}) {
      for (const bool flags : {true, false}) {
        for (const FaultOp op : kPublicationOps) {
          for (int nth = 1; nth < 100 && !HasFailure(); ++nth) {
            fs::remove(out);
            if (overwrite) {
              write_text_file(out, "EARLIER");
            }
            const FolderSnapshot before = snapshot_folder(dir_.path());
            int seen = 0;
            fail_nth(seam, op, nth, flags, seen);
            std::vector<std::string> args{option, out, input};
            if (overwrite) {
              args.emplace_back("--overwrite");
            }
            const int status = run(args, err);
            install_fault_seam(nullptr);
            if (seen < nth) {
              break;  // every such call has failed once
            }
            ++struck;
            SCOPED_TRACE(std::string(option) + " op " + std::to_string(static_cast<int>(op)) +
                         " nth " + std::to_string(nth) + (overwrite ? " overwrite" : "") +
                         (flags ? "" : " without flags"));
            if (status == 0 && err.find("clean-up did not finish") != std::string::npos) {
              expect_whole_with_clean_up_left(dir_, err, out,
                                              option[2] == 's' ? "the map" : "the page");
            }
            if (status == 0) {
              FolderSnapshot expected = before;
              expected[fs::path(out).filename().string()] = "file:" + whole;
              EXPECT_EQ(snapshot_folder(dir_.path()), expected) << err;
            } else {
              EXPECT_EQ(status, 2);
              EXPECT_EQ(err.rfind("stinfo: ", 0), 0U) << err;
              EXPECT_EQ(snapshot_folder(dir_.path()), before) << err;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(struck, 100);
}

// An export's files as a library leaves them in the private folder.
struct SeveralFiles {
  std::vector<std::string> names;  // out.shp first; out.prj declared, never written
};

SeveralFiles shapefile(const ScratchDir& dir) {
  SeveralFiles s;
  for (const char* ext : {".shp", ".shx", ".dbf", ".prj"}) {
    s.names.push_back(dir.file(std::string("out") + ext));
  }
  return s;
}

bool publish_new_files(const SeveralFiles& s, bool overwrite, std::string& err_text) {
  std::ostringstream err;
  OutputPublication publication({"the export", overwrite, {}}, err);
  bool ok = publication.begin(s.names);
  if (ok) {
    std::vector<std::string> staged;
    for (std::size_t i = 0; i + 1 < s.names.size(); ++i) {
      staged.push_back(publication.staged_path(s.names[i]));
      write_text_file(staged.back(), "NEW" + fs::path(s.names[i]).extension().string());
    }
    ok = publication.publish(staged);
  }
  err_text = err.str();
  return ok;
}

FolderSnapshot new_shapefile(bool with_prj_kept = false) {
  FolderSnapshot expected{
      {"out.shp", "file:NEW.shp"}, {"out.shx", "file:NEW.shx"}, {"out.dbf", "file:NEW.dbf"}};
  if (with_prj_kept) {
    expected["out.prj"] = "file:EARLIER.prj";
  }
  return expected;
}

void write_earlier(const SeveralFiles& s) {
  for (const std::string& name : s.names) {
    write_text_file(name, "EARLIER" + fs::path(name).extension().string());
  }
}

TEST_F(PublicationCommitTest, EveryCallOfAnOutputOfSeveralFilesFailedInTurn) {
  const SeveralFiles s = shapefile(dir_);
  ScriptSeam seam;
  for (const bool overwrite : {false, true}) {
    for (const bool flags : {true, false}) {
      for (const FaultOp op : kPublicationOps) {
        for (int nth = 1; nth < 100 && !HasFailure(); ++nth) {
          for (const std::string& name : s.names) {
            fs::remove(name);
          }
          if (overwrite) {
            write_earlier(s);
          }
          const FolderSnapshot before = snapshot_folder(dir_.path());
          int seen = 0;
          fail_nth(seam, op, nth, flags, seen);
          std::string err;
          const bool ok = publish_new_files(s, overwrite, err);
          install_fault_seam(nullptr);
          if (seen < nth) {
            break;
          }
          SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " nth " +
                       std::to_string(nth) + (overwrite ? " overwrite" : "") +
                       (flags ? "" : " without flags"));
          if (ok && err.find("clean-up did not finish") != std::string::npos) {
            expect_whole_with_clean_up_left(dir_, err, s.names[0], "the export");
          }
          if (ok) {
            EXPECT_EQ(snapshot_folder(dir_.path()), new_shapefile()) << err;
          } else {
            EXPECT_EQ(err.rfind("stinfo: ", 0), 0U) << err;
            EXPECT_EQ(snapshot_folder(dir_.path()), before) << err;
          }
        }
      }
    }
  }
}

// How a child publishing several files ended.
enum class ChildEnd { kKilled, kStruck, kUntouched };

// Publishes several files in a child with script as its seam (which may
// kill it). Once its fault has struck: before the next run nothing of the
// earlier files is gone unless the new ones are all in place (each earlier
// file is under its name or waits in the private folder); the next
// publication into the folder finishes or undoes the commit, says so, and
// then the folder holds the earlier files byte for byte or the new ones
// whole, and nothing else. recovery gets what the next run said.
ChildEnd publish_in_child(bool overwrite, const std::function<int(FaultOp)>& script,
                          const std::function<bool()>& struck, std::string& recovery) {
  const ScratchDir other;
  const SeveralFiles t = shapefile(other);
  if (overwrite) {
    write_earlier(t);
  }
  const FolderSnapshot before = snapshot_folder(other.path());
  const pid_t child = ::fork();
  if (child == 0) {
    ScriptSeam seam;
    seam.script = [&script](FaultOp at, const char*) { return script(at); };
    install_fault_seam(&seam);
    std::string err;
    (void)publish_new_files(t, overwrite, err);
    ::_exit(struck() ? 3 : 4);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  const ChildEnd end = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? ChildEnd::kKilled
                       : WIFEXITED(status) && WEXITSTATUS(status) == 3    ? ChildEnd::kStruck
                                                                          : ChildEnd::kUntouched;
  if (end == ChildEnd::kUntouched) {
    return end;
  }
  const FolderSnapshot killed = snapshot_folder(other.path());
  const FolderSnapshot wanted = new_shapefile();
  const bool complete = std::all_of(wanted.begin(), wanted.end(), [&](const auto& entry) {
    return killed.count(entry.first) == 1 && killed.at(entry.first) == entry.second;
  });
  for (const auto& earlier : before) {
    EXPECT_TRUE(complete || std::any_of(killed.begin(), killed.end(),
                                        [&](const auto& e) { return e.second == earlier.second; }))
        << earlier.first;
  }
  // The next publication into the folder recovers first.
  std::ostringstream err;
  {
    OutputPublication next({"the map", false, {}}, err);
    EXPECT_TRUE(next.begin({other.file("unrelated.svg")}));
  }
  recovery = err.str();
  const FolderSnapshot after = snapshot_folder(other.path());
  if (after != before) {
    EXPECT_EQ(after, new_shapefile()) << recovery;
  }
  // A recovery says what it did, and a commit of which no step had been
  // taken goes without a word.
  FolderSnapshot outside;
  for (const auto& [path, what] : killed) {
    if (path.rfind(".stinfo-", 0) != 0) {
      outside.emplace(path, what);
    }
  }
  if (after == before) {
    EXPECT_EQ(recovery.empty(), outside == before) << recovery;
  }
  return end;
}

// A process killed outright at each rename, link and unlink of its commit.
TEST_F(PublicationCommitTest, AProcessKilledAtEveryStepLosesNothing) {
  for (const bool overwrite : {false, true}) {
    for (const bool flags : {true, false}) {
      for (const FaultOp op : {FaultOp::kRename, FaultOp::kLink, FaultOp::kDelete}) {
        for (int nth = 1; nth < 40 && !HasFailure(); ++nth) {
          SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " nth " +
                       std::to_string(nth) + (overwrite ? " overwrite" : "") +
                       (flags ? "" : " without flags"));
          int seen = 0;
          const auto script = [&](FaultOp at) {
            if (!flags && at == FaultOp::kRenameFlag) {
              return EINVAL;
            }
            if (at == op && ++seen == nth) {
              ::kill(::getpid(), SIGKILL);
            }
            return 0;
          };
          std::string recovery;
          if (publish_in_child(
                  overwrite, script, [] { return false; }, recovery) != ChildEnd::kKilled) {
            break;  // fewer such calls than nth
          }
        }
      }
    }
  }
}

// A sync that fails (each in turn, the journal's complete mark among them:
// its byte written, not known to be on disk), and then the process killed
// at each rename, link and unlink of the undo; and the same sync failed
// with the write that takes the mark back failing too, where the run
// leaves its journal for the next.
TEST_F(PublicationCommitTest, AFailedSyncThenAKillLosesNothing) {
  int unsettled = 0;
  for (const bool overwrite : {false, true}) {
    for (int nth = 1; nth < 20 && !HasFailure(); ++nth) {
      ChildEnd end = ChildEnd::kKilled;
      for (int kill_at = 0; kill_at < 40 && end == ChildEnd::kKilled && !HasFailure(); ++kill_at) {
        SCOPED_TRACE("fsync " + std::to_string(nth) + " kill " + std::to_string(kill_at) +
                     (overwrite ? " overwrite" : ""));
        int syncs = 0;
        int after = 0;
        int writes_after = 0;
        const auto script = [&](FaultOp at) {
          if (at == FaultOp::kFsync && ++syncs == nth) {
            return EIO;
          }
          if (syncs < nth) {
            return 0;
          }
          if (kill_at == 0) {
            return at == FaultOp::kWrite && ++writes_after == 1 ? EIO : 0;
          }
          const bool step =
              at == FaultOp::kRename || at == FaultOp::kLink || at == FaultOp::kDelete;
          if (step && ++after == kill_at) {
            ::kill(::getpid(), SIGKILL);
          }
          return 0;
        };
        std::string recovery;
        end = publish_in_child(
            overwrite, script, [&] { return syncs >= nth; }, recovery);
        if (kill_at == 0 && recovery.find("could not be put back") != std::string::npos) {
          ADD_FAILURE() << recovery;
        }
        if (kill_at == 0 && (recovery.find("a run was cut short") != std::string::npos ||
                             recovery.find("published whole") != std::string::npos)) {
          ++unsettled;
        }
        if (kill_at == 0) {
          end = ChildEnd::kKilled;  // on to the kills
        }
      }
      if (end == ChildEnd::kUntouched) {
        break;  // fewer syncs than nth
      }
    }
  }
  EXPECT_GT(unsettled, 0);
}

// The stamp of a file of dir, with its digest, as a commit records it.
FileStamp stamp_of(const ScratchDir& dir, const std::string& name) {
  int fd = -1;
  EXPECT_EQ(open_folder_path(dir.path(), fd), 0);
  FileStamp stamp;
  EXPECT_EQ(stamp_file_at(fd, name, false, stamp), 0);
  close_descriptor(fd);
  return stamp;
}

using SetBytes = std::array<std::string, 3>;
constexpr const char* kSetExtensions[3] = {".st1", ".st2", ".st3"};

// Publishes the set m with these bytes over what is there, through the
// publication, in a child process that closes what it inherited first (so
// that no lock of its parent's is its own too); kill_at_rename kills it
// at that rename (0: never). The child's status.
int publish_set_in_child(const std::string& folder, const SetBytes& bytes, int kill_at_rename) {
  const pid_t child = ::fork();
  if (child == 0) {
    (void)::close_range(3, ~0U, 0);
    ScriptSeam seam;
    int renames = 0;
    seam.script = [&](FaultOp at, const char*) {
      if (at == FaultOp::kRename && ++renames == kill_at_rename) {
        ::kill(::getpid(), SIGKILL);
      }
      return 0;
    };
    install_fault_seam(&seam);
    std::ostringstream err;
    OutputPublication set({"the set", true, {}}, err);
    std::vector<std::string> staged;
    bool ok = set.begin({folder + "/m.st1", folder + "/m.st2", folder + "/m.st3"});
    for (std::size_t m = 0; ok && m < 3; ++m) {
      staged.push_back(set.staged_path(folder + "/m" + kSetExtensions[m]));
      write_text_file(staged.back(), bytes[m]);
    }
    ::_exit(ok && set.publish(staged) ? 0 : 4);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

// m.st1 is the new file, and the earlier m.st1 waits in the private folder.
void publish_set_killed_after_its_first_rename(const ScratchDir& dir,
                                               const SetBytes& bytes = {"NEW.st1", "NEW.st2",
                                                                        "NEW.st3"}) {
  const int status = publish_set_in_child(dir.path(), bytes, 2);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

// A set as the translator writes it of a small old file with this title.
SetBytes translated_set(const std::string& title, std::int16_t segments) {
  const ScratchDir d;
  V2StreetFile f;
  f.title = title + "\r\n";
  for (std::int16_t i = 0; i < segments; ++i) {
    f.segments.push_back(
        {static_cast<std::int16_t>(i * 10), static_cast<std::int16_t>(i * 10 + 5), 0, 50, 0, 0});
    f.addresses.push_back({static_cast<std::int16_t>(100 + i), "N", 198, "", "ST"});
  }
  f.names = {"MAIN"};
  write_whole_file(d.file("in.st"), build_v2_street_file(f));
  const ProgramRun run = run_program(V2TO3_PROGRAM, d.path(), "in\nm\n");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  return {text_of(d.file("m.st1")), text_of(d.file("m.st2")), text_of(d.file("m.st3"))};
}

void lay_out_set(const ScratchDir& dir, const SetBytes& bytes) {
  for (std::size_t m = 0; m < 3; ++m) {
    write_text_file(dir.file(std::string("m") + kSetExtensions[m]), bytes[m]);
  }
}

FolderSnapshot outside_private_folders(const FolderSnapshot& snapshot) {
  FolderSnapshot kept;
  for (const auto& [path, what] : snapshot) {
    if (path.rfind(".stinfo-", 0) != 0) {
      kept.emplace(path, what);
    }
  }
  return kept;
}

// What a user may do to the set after the crash, before anything recovers
// it. A file written since under a name the commit placed (in place, or
// anew with the freed inode number handed back, which only its bytes
// tell) is the user's: the recovery leaves it as it stands and names it,
// and the earlier file waits in the private folder, never obeyed again.
TEST_F(PublicationCommitTest, ARecoveryNeverUndoesWhatWasWrittenSince) {
  const auto set_mtime = [](const std::string& path, const struct stat& to) {
    const timespec times[2] = {to.st_atim, to.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const struct {
    const char* what;
    std::function<void(const ScratchDir&)> act;
  } rows[] = {
      {"restored with cp in place",
       [](const ScratchDir& d) { write_text_file(d.file("m.st1"), "RESTORED .st1"); }},
      {"rm, then cp, and the inode number comes back: same size and time, other bytes",
       [&](const ScratchDir& d) {
         struct stat placed {};
         ASSERT_EQ(::stat(d.file("m.st1").c_str(), &placed), 0);
         write_text_file(d.file("m.st1"), "OLD.st1");
         set_mtime(d.file("m.st1"), placed);
         struct stat now {};
         ASSERT_EQ(::stat(d.file("m.st1").c_str(), &now), 0);
         ASSERT_EQ(now.st_ino, placed.st_ino);
         ASSERT_EQ(now.st_size, placed.st_size);
       }},
      {"v2to3 rewrites the set in place",
       [](const ScratchDir& d) {
         V2StreetFile f;
         f.title = "The new title\r\n";
         f.segments.push_back({0, 100, 0, 50, 0, 0});
         f.addresses.push_back({100, "N", 198, "", "ST"});
         f.names = {"MAIN"};
         write_whole_file(d.file("in.st"), build_v2_street_file(f));
         const ProgramRun run = run_program(V2TO3_PROGRAM, d.path(), "in\nm\n");
         ASSERT_EQ(run.status, 0) << run.out << run.err;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const ScratchDir d;
    lay_out_set(d, {"EARLIER.st1", "EARLIER.st2", "EARLIER.st3"});
    publish_set_killed_after_its_first_rename(d);
    ASSERT_EQ(text_of(d.file("m.st1")), "NEW.st1");
    row.act(d);
    const FolderSnapshot users = outside_private_folders(snapshot_folder(d.path()));
    const std::string said = recovery_in(d);
    EXPECT_EQ(said.rfind("stinfo: " + d.file("m.st1") +
                             ": a run was cut short while publishing it; not recovered: " +
                             d.file("m.st1") +
                             " was written since, and is left as it stands; what it replaced "
                             "waits in " +
                             d.path() + "/.stinfo-",
                         0),
              0U)
        << said;
    FolderSnapshot after = snapshot_folder(d.path());
    after.erase("new.svg");
    EXPECT_EQ(outside_private_folders(after), users);
    // The earlier file is kept, and the next run leaves it to the user.
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [](const auto& e) { return e.second == "file:EARLIER.st1"; }));
    fs::remove(d.file("new.svg"));
    EXPECT_EQ(recovery_in(d), "");
  }
}

// Every call of a recovery failed in turn (EIO): it may leave its work to
// the next run, but never takes a failure for a file written since (which
// no later run would recover), and never removes what waits in the
// private folder; the next run ends the recovery.
TEST_F(PublicationCommitTest, ARecoveryFailedAtEveryCallLosesNothing) {
  int struck = 0;
  for (const FaultOp op : kPublicationOps) {
    for (int nth = 1; nth < 60 && !HasFailure(); ++nth) {
      const ScratchDir d;
      lay_out_set(d, {"EARLIER.st1", "EARLIER.st2", "EARLIER.st3"});
      publish_set_killed_after_its_first_rename(d);
      ScriptSeam seam;
      int seen = 0;
      fail_nth(seam, op, nth, true, seen);
      std::ostringstream err;
      {
        OutputPublication next({"the map", false, {}}, err);
        (void)next.begin({d.file("new.svg")});
      }
      install_fault_seam(nullptr);
      if (seen < nth) {
        break;
      }
      ++struck;
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + " nth " + std::to_string(nth));
      EXPECT_EQ(err.str().find("written since"), std::string::npos) << err.str();
      fs::remove(d.file("new.svg"));
      (void)recovery_in(d);
      for (std::size_t m = 0; m < 3; ++m) {
        const std::string name = std::string("m") + kSetExtensions[m];
        EXPECT_EQ(text_of(d.file(name)), "EARLIER" + name.substr(1)) << name;
      }
    }
  }
  EXPECT_GT(struck, 20);
}

// A set half published by a run killed after its first rename, read
// before anything recovers it: stinfo recovers it first and says so, then
// reads the earlier set whole; a reader that only reads, or stinfo in a
// folder it may not write, reads the files as possibly mixed, a problem.
TEST_F(PublicationCommitTest, AHalfPublishedSetIsNeverReadAsWhole) {
  const SetBytes earlier = translated_set("Earlier", 2);
  const SetBytes later = translated_set("Later", 3);
  {
    const ScratchDir d;
    lay_out_set(d, earlier);
    publish_set_killed_after_its_first_rename(d, later);
    std::string err;
    EXPECT_EQ(run({"--records", d.file("m")}, err), 0) << err;
    EXPECT_EQ(err, "stinfo: " + d.file("m.st1") +
                       ": a run was cut short while publishing it; what it replaced is back\n");
    for (std::size_t m = 0; m < 3; ++m) {
      EXPECT_EQ(text_of(d.file(std::string("m") + kSetExtensions[m])), earlier[m]) << m;
    }
  }
  {
    const ScratchDir d;
    lay_out_set(d, earlier);
    publish_set_killed_after_its_first_rename(d, later);
    std::ostringstream err;
    const ReaderRecovery only_reads(false, err);
    const LoadedInput loaded = OpenedInput(d.file("m"), InputKind::kNewSet, &only_reads).load();
    ASSERT_TRUE(loaded.content);
    EXPECT_EQ(loaded.content->problems.back().text, kPossiblyMixed);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(text_of(d.file("m.st1")), later[0]);
  }
  {
    // Another reader has its journal's lock (to look at it, or to recover
    // it, not yet holding the names): the files are as mixed as before.
    const ScratchDir d;
    lay_out_set(d, earlier);
    publish_set_killed_after_its_first_rename(d, later);
    std::string journal;
    for (const auto& entry : fs::recursive_directory_iterator(d.path())) {
      if (entry.path().extension() == ".journal") {
        journal = entry.path().string();
      }
    }
    const int peer = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(peer, 0) << journal;
    ASSERT_EQ(::flock(peer, LOCK_EX | LOCK_NB), 0);
    std::ostringstream err;
    const ReaderRecovery only_reads(false, err);
    const LoadedInput loaded = OpenedInput(d.file("m"), InputKind::kNewSet, &only_reads).load();
    ::close(peer);
    ASSERT_TRUE(loaded.content);
    ASSERT_FALSE(loaded.content->problems.empty());
    EXPECT_EQ(loaded.content->problems.back().text, kPossiblyMixed);
  }
  // In a folder of its own (another user's, as root) made read-only.
  const ScratchDir d;
  const std::string folder = d.file("ro");
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(d.path().c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.c_str(), ::geteuid() == 0 ? 65534 : ::geteuid(), 65534), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(3);
    }
    for (std::size_t m = 0; m < 3; ++m) {
      write_text_file(folder + "/m" + kSetExtensions[m], earlier[m]);
    }
    std::string err;
    const bool killed = WIFSIGNALED(publish_set_in_child(folder, later, 2));
    if (!killed || ::chmod(folder.c_str(), 0555) != 0) {
      ::_exit(4);
    }
    std::string out;
    const int status = run({folder + "/m"}, err, &out);
    ::_exit(status == 1 && err.empty() &&
                    out.find("problem: " + folder + "/m.st1: " + kPossiblyMixed + "\n") !=
                        std::string::npos
                ? 0
                : 10 + status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

// An opened member of the set whose look through its descriptor fails
// (EIO at its fstat) is unreadable, not missing: no map is drawn of the set
// read in part, and the earlier one stays.
TEST_F(PublicationCommitTest, AMemberThatCannotBeLookedAtIsUnreadable) {
  const ScratchDir d;
  lay_out_set(d, translated_set("Earlier", 2));
  write_text_file(d.file("map.svg"), "EARLIER MAP");
  ScriptSeam seam;
  int looks = 0;
  seam.script = [&](FaultOp at, const char* path) {
    return at == FaultOp::kLookUp && path == nullptr && ++looks == 2 ? EIO : 0;
  };
  install_fault_seam(&seam);
  std::string err;
  const int status = run({"--svg", d.file("map.svg"), "--overwrite", d.file("m")}, err);
  install_fault_seam(nullptr);
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find(d.file("m.st2") + ": unreadable: cannot read: "), std::string::npos) << err;
  EXPECT_NE(err.find("stinfo: " + d.file("m.st2") +
                     ": a file of the set that cannot be read, so no output is written\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(text_of(d.file("map.svg")), "EARLIER MAP");
}

// A reader held up between the set's files while another run commits a
// new set over it: the commit waits for the reader, which reads one set
// whole, the earlier one; then the new one is in place.
TEST_F(PublicationCommitTest, AReaderNeverStraddlesACommit) {
  const SetBytes earlier = translated_set("Earlier", 2);
  const SetBytes later = translated_set("Later", 3);
  const ScratchDir d;
  lay_out_set(d, earlier);
  struct Seam final : public FaultSeam {
    std::function<void(const char*)> hook;
    int error_for(FaultOp, const char*) override { return 0; }
    void before_open(const char* path) override { hook(path); }
  } seam;
  pid_t writer = -1;
  seam.hook = [&](const char* path) {
    if (writer >= 0 || std::string(path).find("m.st2") == std::string::npos) {
      return;
    }
    writer = ::fork();
    if (writer == 0) {
      install_fault_seam(nullptr);
      (void)::close_range(3, ~0U, 0);
      ::_exit(publish_set_in_child(d.path(), later, 0) == 0 ? 0 : 6);
    }
    // Time enough for the commit, were it let through.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  install_fault_seam(&seam);
  const LoadedInput loaded = OpenedInput(d.file("m"), InputKind::kNewSet).load();
  install_fault_seam(nullptr);
  int status = 0;
  ASSERT_GT(writer, 0);
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(loaded.content);
  EXPECT_EQ(loaded.content->title, "Earlier");
  EXPECT_EQ(loaded.content->segment_count, 2);
  EXPECT_EQ(loaded.content->address_records, 2);
  EXPECT_EQ(loaded.content->name_count, 1);
  EXPECT_TRUE(loaded.content->problems.empty());
  for (std::size_t m = 0; m < 3; ++m) {
    EXPECT_EQ(text_of(d.file(std::string("m") + kSetExtensions[m])), later[m]) << m;
  }
}

// A journal that would have the recovery move a file away is obeyed only
// in a private folder of this user of mode 0700 (a set-group-ID bit
// aside): one of another mode, or another user's, is left as it is, and so
// is the file, even when swapped in between the look and the opening.
TEST_F(PublicationCommitTest, AJournalPlantedWhereItMayNotBeIsNeverObeyed) {
  write_text_file(dir_.file("victim"), "KEEP");
  struct stat info {};
  ASSERT_EQ(::stat(dir_.file("victim").c_str(), &info), 0);
  CommitJournal journal;
  journal.steps.push_back(
      {CommitStep::kPlace, "victim", "victim", "", stamp_of(dir_, "victim"), false, false, {}});
  const std::string planted = dir_.file(".stinfo-1-planted");
  const auto plant = [&](const std::string& folder, unsigned mode) {
    fs::create_directory(folder);
    write_text_file(folder + "/.stinfo-commit.journal", encode_journal(journal));
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
  };
  const struct {
    unsigned mode;
    bool other_user;
    bool swapped;  // a 0700 folder there when looked at, this one when opened
  } plantings[] = {{0755, false, false}, {0700, true, false}, {0755, false, true}};
  ScriptSeam seam;
  for (const auto& planting : plantings) {
    if (planting.other_user && ::geteuid() != 0) {
      continue;  // only root can give a folder to another user
    }
    SCOPED_TRACE(std::to_string(planting.mode) + (planting.swapped ? " swapped" : ""));
    plant(planting.swapped ? dir_.file("swap") : planted, planting.mode);
    if (planting.other_user) {
      ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    }
    int looks = 0;
    if (planting.swapped) {
      fs::create_directory(planted);
      ASSERT_EQ(::chmod(planted.c_str(), 0700), 0);
      seam.script = [&](FaultOp at, const char* path) {
        if (at == FaultOp::kLookUp && path != nullptr && std::string(path) == ".stinfo-1-planted" &&
            ++looks == 2) {
          fs::rename(planted, dir_.file("decoy"));
          fs::rename(dir_.file("swap"), planted);
        }
        return 0;
      };
      install_fault_seam(&seam);
    }
    const std::string said = recovery_in(dir_);
    install_fault_seam(nullptr);
    EXPECT_EQ(said, "");
    EXPECT_EQ(text_of(dir_.file("victim")), "KEEP");
    EXPECT_EQ(looks >= 2, planting.swapped);
    fs::remove_all(planted);
    fs::remove_all(dir_.file("decoy"));
  }
  // A journal no run of this program wrote is not obeyed either, in a
  // folder where one would be: the folder stays, whatever it holds, and a
  // message names it.
  const std::string whole = encode_journal(journal);
  const std::vector<std::string> unreadable{
      "Pstinfo commit journal 3\n", whole.substr(0, 25) + "9" + whole.substr(26), whole + "more"};
  for (const std::string& text : unreadable) {
    fs::create_directory(planted);
    ASSERT_EQ(::chmod(planted.c_str(), 0700), 0);
    write_text_file(planted + "/.stinfo-commit.journal", text);
    write_text_file(planted + "/.stinfo-commit.earlier-0", "SOMEONE'S");
    const FolderSnapshot before = snapshot_folder(dir_.path());
    EXPECT_EQ(recovery_in(dir_),
              "stinfo: " + planted +
                  ": the journal of an unfinished commit there cannot be read; the folder is "
                  "left as it is\n");
    EXPECT_EQ(snapshot_folder(dir_.path()), before) << text;
    fs::remove_all(planted);
  }
  // Where it may be (mode 0700, or 02700 as a folder of the set-group-ID
  // bit makes it), the same journal is obeyed: the file goes back into the
  // private folder as this run's own, which it added, replacing nothing.
  for (const unsigned mode : {0700U, 02700U}) {
    plant(planted, mode);
    EXPECT_EQ(recovery_in(dir_),
              "stinfo: " + dir_.file("victim") +
                  ": a run was cut short while publishing it; the files it added are removed\n")
        << mode;
    EXPECT_FALSE(file_present(dir_.file("victim")));
    EXPECT_FALSE(fs::exists(planted));
    write_text_file(dir_.file("victim"), "KEEP");
    ASSERT_EQ(::stat(dir_.file("victim").c_str(), &info), 0);
    journal.steps[0].placed = stamp_of(dir_, "victim");
  }
}

// Another user's private folder whose run has ended: never obeyed, but
// named in a note, as what it was writing may be mixed. One whose run
// still lives is a publication under way, and goes without a word.
TEST_F(PublicationCommitTest, AnotherUsersUnfinishedCommitIsNamedInANote) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to give a folder to another user";
  }
  for (const char* name : {".stinfo-999999999-ended", ".stinfo-1-living"}) {
    const ScratchDir d;
    const std::string folder = d.file(name);
    fs::create_directory(folder);
    write_text_file(folder + "/.stinfo-commit.journal", "Pstinfo commit journal 2\n");
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    const FolderSnapshot before = snapshot_folder(d.path());
    const bool ended = std::string(name).find("ended") != std::string::npos;
    EXPECT_EQ(recovery_in(d),
              ended ? "stinfo: note: " + folder +
                          ": another user's run left an unfinished publication there, which "
                          "stinfo leaves alone: the files it was writing may be mixed\n"
                    : "")
        << name;
    EXPECT_EQ(snapshot_folder(d.path()), before);
  }
}

// Where the file system makes no unnamed file, the journal is made under a
// name of its own, locked, and only then linked in: a run that looks in
// meanwhile finds no journal to take for abandoned, and removes nothing.
TEST_F(PublicationCommitTest, AJournalIsLockedBeforeItHasItsName) {
  ScriptSeam seam;
  bool inside = false;
  int looked = 0;
  std::string said = "none";
  seam.script = [&](FaultOp at, const char*) {
    if (at == FaultOp::kUnnamedFile) {
      return EOPNOTSUPP;
    }
    if (at == FaultOp::kLock && !inside && looked++ == 0) {
      inside = true;
      said = recovery_in(dir_);
      inside = false;
    }
    return 0;
  };
  install_fault_seam(&seam);
  std::ostringstream standard_output;
  std::ostringstream err;
  EXPECT_TRUE(publish_single_output(
      dir_.file("a.svg"), {"the map", false, {}}, [](std::ostream& o) { o << "NEW"; },
      standard_output, err))
      << err.str();
  install_fault_seam(nullptr);
  EXPECT_EQ(said, "");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(snapshot_folder(dir_.path()), (FolderSnapshot{{"a.svg", "file:NEW"}}));
}

// The private folder is 0700 exactly, in a folder of the set-group-ID bit
// and under any umask, so that a run killed mid-commit is recovered: as
// another user, under umask 0277, in a folder of mode 02777.
TEST_F(PublicationCommitTest, APrivateFolderIs0700WhateverTheFolderAndTheUmask) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run the publication as another user";
  }
  ASSERT_EQ(::chmod(dir_.path().c_str(), 02777), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(3);
    }
    ::umask(0277);
    std::ostringstream standard_output;
    std::ostringstream err;
    if (!publish_single_output(
            dir_.file("a.svg"), {"the map", false, {}}, [](std::ostream& o) { o << "NEW"; },
            standard_output, err)) {
      ::_exit(4);
    }
    const pid_t killed = ::fork();
    if (killed == 0) {
      ScriptSeam seam;
      int renames = 0;
      seam.script = [&](FaultOp at, const char*) {
        if (at == FaultOp::kRename && ++renames == 2) {
          ::kill(::getpid(), SIGKILL);
        }
        return 0;
      };
      install_fault_seam(&seam);
      std::string said;
      (void)publish_new_files(shapefile(dir_), false, said);
      ::_exit(0);
    }
    int status = 0;
    if (::waitpid(killed, &status, 0) != killed || !WIFSIGNALED(status)) {
      ::_exit(5);
    }
    const std::string said = recovery_in(dir_);
    ::_exit(said == "stinfo: " + dir_.file("out.shp") +
                        ": a run was cut short while publishing it; the files it added are "
                        "removed\n"
                ? 0
                : 6);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(snapshot_folder(dir_.path()), (FolderSnapshot{{"a.svg", "file:NEW"}}));
}

// Between the check and the exchange a FIFO, a device or a folder takes
// OUT's name: it stays where it is, with the map refused; and a file
// replaced keeps its mode.
TEST_F(PublicationCommitTest, WhatAppearsAtOutBeforeTheExchangeStays) {
  const std::string out = dir_.file("map.svg");
  const std::vector<std::pair<const char*, std::function<void()>>> appearing = {
      {"it is a FIFO", [&] { ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0); }},
      {"it is a device",
       [&] { ASSERT_EQ(::mknod(out.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0); }},
      {"it is a folder", [&] { fs::create_directory(out); }},
  };
  ScriptSeam seam;
  for (const auto& [refusal, appear] : appearing) {
    const std::function<void()>& make = appear;
    if (std::string(refusal) == "it is a device" && ::geteuid() != 0) {
      continue;  // only root makes a device
    }
    write_text_file(out, "EARLIER");
    bool done = false;
    seam.script = [&](FaultOp at, const char*) {
      if (at == FaultOp::kRename && !done) {
        done = true;
        fs::remove(out);
        make();
      }
      return 0;
    };
    install_fault_seam(&seam);
    std::ostringstream standard_output;
    std::ostringstream err;
    EXPECT_FALSE(publish_single_output(
        out, {"the map", true, {}}, [](std::ostream& o) { o << "NEW"; }, standard_output, err));
    install_fault_seam(nullptr);
    EXPECT_EQ(err.str(), "stinfo: " + out + ": cannot write the map: " + refusal + "\n");
    const FolderSnapshot after = snapshot_folder(dir_.path());
    EXPECT_EQ(after.size(), 1U) << refusal;
    EXPECT_NE(after.at("map.svg").rfind("file:", 0), 0U) << refusal;
    fs::remove(out);
  }
  for (const unsigned mode : {0600U, 0444U, 0640U}) {
    fs::remove(out);
    write_text_file(out, "EARLIER");
    ASSERT_EQ(::chmod(out.c_str(), mode), 0);
    std::ostringstream standard_output;
    std::ostringstream err;
    EXPECT_TRUE(publish_single_output(
        out, {"the map", true, {}}, [](std::ostream& o) { o << "NEW"; }, standard_output, err));
    struct stat info {};
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777U, mode);
    EXPECT_EQ(text_of(out), "NEW");
  }
}

// On a file system with neither rename flags nor hard links, a free name is
// taken by a plain rename after a look; a look that fails is no answer, so
// a file another program put there meanwhile is never replaced.
TEST_F(PublicationCommitTest, ALookThatFailsBeforeAPlainRenameReplacesNothing) {
  const std::string out = dir_.file("map.svg");
  ScriptSeam seam;
  bool link_refused = false;
  seam.script = [&](FaultOp at, const char* path) {
    const bool at_out = path != nullptr && fs::path(path).filename() == "map.svg";
    if (at == FaultOp::kRenameFlag) {
      return EINVAL;
    }
    if (at == FaultOp::kLink && at_out) {
      link_refused = true;
      return EPERM;
    }
    if (at == FaultOp::kLookUp && at_out && link_refused) {
      link_refused = false;
      write_text_file(out, "ANOTHER PROGRAM'S");
      return EIO;
    }
    return 0;
  };
  install_fault_seam(&seam);
  std::ostringstream standard_output;
  std::ostringstream err;
  EXPECT_FALSE(publish_single_output(
      out, {"the map", false, {}}, [](std::ostream& o) { o << "NEW"; }, standard_output, err));
  install_fault_seam(nullptr);
  EXPECT_EQ(text_of(out), "ANOTHER PROGRAM'S");
  EXPECT_NE(err.str().find("cannot write the map"), std::string::npos) << err.str();
  const FolderSnapshot after = snapshot_folder(dir_.path());
  EXPECT_EQ(after.size(), 1U);
}

// OUT's folder is resolved once: through a link as typed, and should a
// folder on the path be swapped for a link elsewhere mid-run, the output
// still lands where the run resolved it.
TEST_F(PublicationCommitTest, OutsFolderIsTheOneResolvedAtTheStart) {
  fs::create_directory(dir_.file("real"));
  fs::create_directory_symlink("real", dir_.file("link"));
  std::ostringstream standard_output;
  std::ostringstream err;
  const auto write = [](std::ostream& o) { o << "NEW"; };
  EXPECT_TRUE(publish_single_output(dir_.file("link/a.svg"), {"the map", false, {}}, write,
                                    standard_output, err))
      << err.str();
  EXPECT_EQ(text_of(dir_.file("real/a.svg")), "NEW");

  fs::create_directory(dir_.file("d"));
  fs::create_directory(dir_.file("elsewhere"));
  ScriptSeam seam;
  bool swapped = false;
  seam.script = [&](FaultOp at, const char*) {
    if (at == FaultOp::kCreate && !swapped) {
      swapped = true;
      fs::rename(dir_.file("d"), dir_.file("d.moved"));
      fs::create_directory_symlink("elsewhere", dir_.file("d"));
    }
    return 0;
  };
  install_fault_seam(&seam);
  EXPECT_TRUE(publish_single_output(dir_.file("d/b.svg"), {"the map", false, {}}, write,
                                    standard_output, err))
      << err.str();
  install_fault_seam(nullptr);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(snapshot_folder(dir_.file("d.moved")), (FolderSnapshot{{"b.svg", "file:NEW"}}));
  EXPECT_EQ(snapshot_folder(dir_.file("elsewhere")), FolderSnapshot{});
}

// A folder that may be written but not read: the private folder is made,
// the folder's sync is skipped, and the output appears.
TEST_F(PublicationCommitTest, AFolderThatCannotBeReadIsStillWritten) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root, to run the publication as another user";
  }
  constexpr uid_t kNobody = 65534;
  const std::string folder = dir_.file("drop");
  fs::create_directory(folder);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0333), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(3);
    }
    std::ostringstream standard_output;
    std::ostringstream err;
    const bool ok = publish_single_output(
        folder + "/a.svg", {"the map", false, {}}, [](std::ostream& o) { o << "NEW"; },
        standard_output, err);
    ::_exit(ok && err.str().empty() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_EQ(snapshot_folder(folder), (FolderSnapshot{{"a.svg", "file:NEW"}}));
}

}  // namespace
