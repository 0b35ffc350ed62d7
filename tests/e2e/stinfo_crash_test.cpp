// The built stinfo killed, or sent a signal, at each rename, link and
// unlink of a publication, by strace's injection: a --svg replace and a
// Shapefile export, with and without --overwrite. Before the next run
// nothing of the earlier output is gone; after the next run's recovery the
// folder holds the earlier output byte for byte or the new one whole, and
// nothing else; and a signal's status and message agree with the disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "street_file_builder.h"
#include "support/folder_snapshot.h"
#include "support/other_user.h"
#include "support/program_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr const char* kSanitizerOptions =
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0";
const std::vector<std::string> kFamily = {"rename", "renameat", "renameat2", "link",
                                          "linkat", "unlink",   "unlinkat"};

ProgramRun stinfo(const ScratchDir& dir, const std::vector<std::string>& args) {
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

// The entries of a folder snapshot that lie in a private folder.
bool in_private_folder(const std::string& path) {
  return path.rfind(".stinfo-", 0) == 0;
}

FolderSnapshot without_private_folders(const FolderSnapshot& snapshot) {
  FolderSnapshot kept;
  for (const auto& [path, what] : snapshot) {
    if (!in_private_folder(path)) {
      kept.emplace(path, what);
    }
  }
  return kept;
}

// Whether every entry of part is in whole, as it is there.
bool holds(const FolderSnapshot& whole, const FolderSnapshot& part) {
  return std::all_of(part.begin(), part.end(), [&whole](const auto& entry) {
    const auto it = whole.find(entry.first);
    return it != whole.end() && it->second == entry.second;
  });
}

// Whether each earlier file's bytes are somewhere in the folder.
bool keeps_every_earlier_file(const FolderSnapshot& now, const FolderSnapshot& earlier) {
  return std::all_of(earlier.begin(), earlier.end(), [&now](const auto& entry) {
    return std::any_of(now.begin(), now.end(),
                       [&entry](const auto& e) { return e.second == entry.second; });
  });
}

struct Publication {
  std::vector<std::string> args;  // without --overwrite
  FolderSnapshot inputs;          // the folder before, without an earlier output
  FolderSnapshot earlier;         // an earlier output, written by the test
  FolderSnapshot whole;           // the new output, as a clean run writes it
};

void lay_out(const ScratchDir& dir, const FolderSnapshot& files) {
  for (const auto& [name, what] : files) {
    write_text_file(dir.file(name), what.substr(std::string("file:").size()));
  }
}

// stinfo under strace with the given -e options.
ProgramRun stinfo_injected(const ScratchDir& dir, const std::vector<std::string>& options,
                           const std::vector<std::string>& args) {
  std::vector<std::string> traced{"-f", "-E", kSanitizerOptions, "-o", "/dev/null"};
  for (const std::string& option : options) {
    traced.emplace_back("-e");
    traced.push_back(option);
  }
  traced.emplace_back(STINFO_PROGRAM);
  traced.insert(traced.end(), args.begin(), args.end());
  return run_program_args(kStrace, dir.path(), traced, "", std::chrono::seconds(30));
}

// One run of the publication struck by strace's options. Unless it
// published cleanly: nothing of the earlier output is gone before the new
// one is whole, and the next run's recovery leaves the earlier output or
// the new one, and nothing else, saying so when the commit had begun.
// The run, and whether it published cleanly.
bool struck_run_loses_nothing(const Publication& p, bool overwrite,
                              const std::vector<std::string>& options, ProgramRun& run) {
  const ScratchDir dir;
  lay_out(dir, p.inputs);
  FolderSnapshot before = p.inputs;
  const FolderSnapshot earlier = overwrite ? p.earlier : FolderSnapshot{};
  if (overwrite) {
    lay_out(dir, p.earlier);
    before.insert(p.earlier.begin(), p.earlier.end());
  }
  std::vector<std::string> args = p.args;
  if (overwrite) {
    args.emplace_back("--overwrite");
  }
  run = stinfo_injected(dir, options, args);
  EXPECT_TRUE(run.started) << "strace is needed: " << kStrace;
  EXPECT_FALSE(run.timed_out);
  const FolderSnapshot struck = snapshot_folder(dir.path());
  FolderSnapshot published = p.inputs;
  published.insert(p.whole.begin(), p.whole.end());
  if (run.end_signal != SIGKILL && run.status == 0) {
    EXPECT_EQ(struck, published) << run.err;
    return true;
  }
  // Nothing of the earlier output is gone before the new one is whole.
  if (!holds(struck, p.whole)) {
    EXPECT_TRUE(keeps_every_earlier_file(struck, earlier)) << run.err;
  }
  const ProgramRun next = stinfo(dir, {"--svg", "next.svg", "in.st"});
  EXPECT_EQ(next.status, 0) << next.err;
  // A journal with a commit in it is obeyed, and the recovery says so
  // when the commit had begun: one killed before its first rename goes
  // without a word.
  const bool journal = std::any_of(struck.begin(), struck.end(), [](const auto& entry) {
    return entry.first.find(".stinfo-commit.journal") != std::string::npos &&
           entry.second != "file:";
  });
  const bool begun = without_private_folders(struck) != before;
  const bool said = next.err.find("a run was cut short") != std::string::npos ||
                    next.err.find("published whole") != std::string::npos;
  EXPECT_EQ(said, journal && begun) << next.err;
  if (!begun) {
    EXPECT_EQ(next.err, "");
  }
  FolderSnapshot after = snapshot_folder(dir.path());
  after.erase("next.svg");
  EXPECT_TRUE(after == before || after == published) << run.err << next.err;
  return false;
}

// Kills stinfo at every call of the family in turn.
void kill_at_every_step(const Publication& p, bool overwrite) {
  int killed_runs = 0;
  for (const std::string& call : kFamily) {
    for (int nth = 1; nth < 40; ++nth) {
      SCOPED_TRACE(call + " " + std::to_string(nth) + (overwrite ? " --overwrite" : ""));
      ProgramRun run;
      if (struck_run_loses_nothing(
              p, overwrite,
              {"trace=" + call, "inject=" + call + ":signal=KILL:when=" + std::to_string(nth)},
              run)) {
        break;  // no such call left to strike
      }
      ++killed_runs;
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
  EXPECT_GT(killed_runs, 2);
}

std::string text_of(const std::string& path) {
  const Bytes bytes = read_whole_file(path);
  return {bytes.begin(), bytes.end()};
}

Publication svg_replace() {
  const ScratchDir dir;
  write_whole_file(dir.file("in.st"), read_whole_file(SAMPLE_FILE));
  EXPECT_EQ(stinfo(dir, {"--svg", "map.svg", "in.st"}).status, 0);
  return {{"--svg", "map.svg", "in.st"},
          {{"in.st", "file:" + text_of(dir.file("in.st"))}},
          {{"map.svg", "file:EARLIER MAP"}},
          {{"map.svg", "file:" + text_of(dir.file("map.svg"))}}};
}

TEST(StinfoCrash, AKilledSvgRunLosesNothing) {
  kill_at_every_step(svg_replace(), false);
}

TEST(StinfoCrash, AKilledSvgReplaceLosesNothing) {
  kill_at_every_step(svg_replace(), true);
}

#if defined(STINFO_HAS_EXPORT)
// An earlier export of another street file, and this one's.
Publication shapefile_export() {
  const ScratchDir dir;
  V2StreetFile other;
  other.segments.push_back({0, 100, 0, 50, 0, 0});
  other.addresses.push_back({100, "N", 198, "", "ST"});
  other.names = {"ELM"};
  write_whole_file(dir.file("other.st"), build_v2_street_file(other));
  write_whole_file(dir.file("in.st"), read_whole_file(SAMPLE_FILE));
  EXPECT_EQ(stinfo(dir, {"--export", "old.shp", "other.st"}).status, 0);
  EXPECT_EQ(stinfo(dir, {"--export", "o.shp", "in.st"}).status, 0);
  Publication p{
      {"--export", "o.shp", "in.st"}, {{"in.st", "file:" + text_of(dir.file("in.st"))}}, {}, {}};
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("old", 0) == 0) {
      p.earlier["o" + name.substr(3)] = "file:" + text_of(entry.path());
    } else if (name.rfind('o', 0) == 0 && name != "other.st") {
      p.whole[name] = "file:" + text_of(entry.path());
    }
  }
  EXPECT_GE(p.whole.size(), 3U);
  return p;
}

TEST(StinfoCrash, AKilledShapefileExportLosesNothing) {
  kill_at_every_step(shapefile_export(), false);
}

TEST(StinfoCrash, AKilledShapefileExportOverAnEarlierOneLosesNothing) {
  kill_at_every_step(shapefile_export(), true);
}

// Two exports of one Shapefile at once, the first slowed at each rename
// of its commit: the second waits for it and says so once, and the folder
// ends with the second's files whole, never a mix of the two.
TEST(StinfoCrash, TwoExportsOfOneNameNeverMixTheirFiles) {
  const Publication p = shapefile_export();
  const ScratchDir dir;
  lay_out(dir, p.inputs);
  V2StreetFile other;
  other.segments.push_back({0, 100, 0, 50, 0, 0});
  other.addresses.push_back({100, "N", 198, "", "ST"});
  other.names = {"ELM"};
  write_whole_file(dir.file("other.st"), build_v2_street_file(other));
  ProcessOptions slowed;
  slowed.args = {"-f",
                 "-E",
                 kSanitizerOptions,
                 "-o",
                 "/dev/null",
                 "-e",
                 "trace=renameat2",
                 "-e",
                 "inject=renameat2:delay_enter=300000",
                 STINFO_PROGRAM,
                 "--export",
                 "o.shp",
                 "in.st",
                 "--overwrite"};
  ProgramProcess first(kStrace, dir.path(), "", slowed);
  ASSERT_TRUE(first.started()) << "strace is needed: " << kStrace;
  // Its commit has begun once its journal holds the plan.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool committing = false;
  while (!committing && std::chrono::steady_clock::now() < give_up) {
    for (const auto& [path, what] : snapshot_folder(dir.path())) {
      committing = committing || (path.find(".stinfo-commit.journal") != std::string::npos &&
                                  what.size() > std::string("file:").size());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(committing);
  const ProgramRun second = stinfo(dir, {"--export", "o.shp", "other.st", "--overwrite"});
  ASSERT_TRUE(first.wait_for_end(deadline_after(std::chrono::seconds(30))));
  EXPECT_EQ(first.exit_status(), 0) << first.err();
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "stinfo: o.shp: waiting for another publication of it to finish...\n");
  FolderSnapshot after = snapshot_folder(dir.path());
  after.erase("in.st");
  after.erase("other.st");
  EXPECT_EQ(after, p.earlier);
}

// A sync that fails (each in turn, the journal's complete mark among
// them), then stinfo killed at each rename of what follows: the complete
// mark is never left to a recovery that would finish a commit half
// undone.
TEST(StinfoCrash, AFailedSyncThenAKillLosesNothing) {
  const Publication p = shapefile_export();
  int failed_runs = 0;
  for (int sync = 1; sync < 30; ++sync) {
    bool published = false;
    for (int kill = 1; kill < 12; ++kill) {
      SCOPED_TRACE("fsync " + std::to_string(sync) + " renameat2 " + std::to_string(kill));
      ProgramRun run;
      published = struck_run_loses_nothing(
          p, true,
          {"trace=fsync,renameat2", "inject=fsync:error=EIO:when=" + std::to_string(sync),
           "inject=renameat2:signal=KILL:when=" + std::to_string(kill)},
          run);
      if (::testing::Test::HasFailure()) {
        return;
      }
      failed_runs += published ? 0 : 1;
      if (published || run.end_signal != SIGKILL) {
        break;  // no rename left to strike
      }
    }
    if (published) {
      break;  // no fsync left to fail
    }
  }
  EXPECT_GT(failed_runs, 10);
}
#endif

// SIGTERM at each call of the family of a --svg replace: the run ends by
// the signal; when the new map is in place it says so, and otherwise the
// earlier map is there and nothing is said; no private folder is left.
TEST(StinfoCrash, ASignalAtEveryStepIsTruthfulAboutTheDisk) {
  const Publication p = svg_replace();
  for (const std::string& call : kFamily) {
    for (int nth = 1; nth < 40; ++nth) {
      SCOPED_TRACE(call + " " + std::to_string(nth));
      const ScratchDir dir;
      lay_out(dir, p.inputs);
      lay_out(dir, p.earlier);
      const ProgramRun run = stinfo_injected(
          dir, {"trace=" + call, "inject=" + call + ":signal=TERM:when=" + std::to_string(nth)},
          {"--svg", "map.svg", "in.st", "--overwrite"});
      ASSERT_TRUE(run.started) << "strace is needed: " << kStrace;
      const FolderSnapshot after = snapshot_folder(dir.path());
      EXPECT_EQ(without_private_folders(after), after);
      if (run.end_signal != SIGTERM) {
        EXPECT_EQ(run.status, 0) << run.err;
        break;
      }
      if (holds(after, p.whole)) {
        EXPECT_EQ(run.err, "stinfo: map.svg: the map was written whole\n");
      } else {
        EXPECT_EQ(after.at("map.svg"), "file:EARLIER MAP");
        EXPECT_EQ(run.err, "");
      }
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
}

// Every file of an output is synced once before the commit, whoever wrote
// it (stinfo or the export helper), and each folder once: strace -y names
// the file of each fsync. The journal, synced as written and as marked, is
// the one file synced twice.
TEST(StinfoCrash, EachFileIsSyncedOnce) {
  std::vector<std::vector<std::string>> runs{{"--svg", "o.svg", "in.st"}};
#if defined(STINFO_HAS_EXPORT)
  runs.push_back({"--export", "o.shp", "in.st"});
#endif
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    const ScratchDir dir;
    const ScratchDir trace;
    write_whole_file(dir.file("in.st"), read_whole_file(SAMPLE_FILE));
    std::vector<std::string> traced{
        "-f", "-y",          "-E",          kSanitizerOptions, "-o", trace.file("fsync"),
        "-e", "trace=fsync", STINFO_PROGRAM};
    traced.insert(traced.end(), args.begin(), args.end());
    const ProgramRun run = run_program_args(kStrace, dir.path(), traced, "");
    ASSERT_TRUE(run.started) << "strace is needed: " << kStrace;
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, int> synced;
    std::istringstream lines(text_of(trace.file("fsync")));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t call = line.find("fsync(");
      const std::size_t open = line.find('<', call);
      const std::size_t close = line.find('>', open);
      if (call != std::string::npos && open != std::string::npos && close != std::string::npos) {
        const std::string path = line.substr(open + 1, close - open - 1);
        // The journal: made unnamed, it shows by its inode.
        if (path.find("/#") == std::string::npos &&
            path.find(".stinfo-commit") == std::string::npos) {
          ++synced[path];
        }
      }
    }
    const std::string staged = args[1];
    EXPECT_TRUE(std::any_of(synced.begin(), synced.end(), [&](const auto& entry) {
      return entry.first.size() > staged.size() &&
             entry.first.compare(entry.first.size() - staged.size() - 1, std::string::npos,
                                 "/" + staged) == 0;
    })) << text_of(trace.file("fsync"));
    for (const auto& [path, times] : synced) {
      EXPECT_EQ(times, 1) << path;
    }
  }
}

// OUT in a folder named through a link, as typed and as Debian's
// /var/lock is; a folder that may be written but not read, as another
// user; and a replaced file of mode 0600 stays 0600.
TEST(StinfoCrash, FoldersThroughLinksAndFoldersThatCannotBeRead) {
  const Publication p = svg_replace();
  const std::string whole = p.whole.at("map.svg");
  {
    const ScratchDir dir;
    lay_out(dir, p.inputs);
    fs::create_directory(dir.file("real"));
    fs::create_directory_symlink("real", dir.file("link"));
    const ProgramRun run = stinfo(dir, {"--svg", "link/a.svg", "in.st"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(snapshot_folder(dir.file("real")), (FolderSnapshot{{"a.svg", whole}}));
  }
  {
    // /var/lock: a link on Debian, to a folder root may write.
    ASSERT_TRUE(fs::is_directory("/var/lock"));
    const ScratchDir dir;
    lay_out(dir, p.inputs);
    const std::string out = "/var/lock/stinfo-test-" + std::to_string(::getpid()) + ".svg";
    const ProgramRun run = stinfo(dir, {"--svg", out, "in.st"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ("file:" + text_of(out), whole);
    fs::remove(out);
  }
  {
    const ScratchDir bin;
    const std::string program = copy_open_to_all(STINFO_PROGRAM, bin);
    const ScratchDir dir;
    lay_out(dir, p.inputs);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("in.st").c_str(), 0644), 0);
    fs::create_directory(dir.file("drop"));
    ASSERT_EQ(::chmod(dir.file("drop").c_str(), 0333), 0);
    ProcessOptions options = as_nobody_when_root();
    options.args = {"--svg", "drop/a.svg", "in.st"};
    const ProgramRun run = run_program_with(program, dir.path(), "", options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(::chmod(dir.file("drop").c_str(), 0755), 0);
    EXPECT_EQ(snapshot_folder(dir.file("drop")), (FolderSnapshot{{"a.svg", whole}}));
  }
  {
    const ScratchDir dir;
    lay_out(dir, p.inputs);
    lay_out(dir, p.earlier);
    ASSERT_EQ(::chmod(dir.file("map.svg").c_str(), 0600), 0);
    const ProgramRun run = stinfo(dir, {"--svg", "map.svg", "in.st", "--overwrite"});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("map.svg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777U, 0600U);
    EXPECT_EQ("file:" + text_of(dir.file("map.svg")), whole);
  }
}

// OUT's folder swapped for a link elsewhere while the run is held up (a
// delay injected once its private folder is made): the map lands in the
// folder the run resolved, and nothing reaches the other.
TEST(StinfoCrash, AFolderSwappedMidRunDoesNotMoveTheOutput) {
  const Publication p = svg_replace();
  const ScratchDir dir;
  lay_out(dir, p.inputs);
  fs::create_directory(dir.file("d"));
  fs::create_directory(dir.file("elsewhere"));
  ProcessOptions options;
  options.args = {"-f",           "-E",        kSanitizerOptions,
                  "-o",           "/dev/null", "-e",
                  "trace=linkat", "-e",        "inject=linkat:delay_enter=1000000:when=1",
                  STINFO_PROGRAM, "--svg",     "d/a.svg",
                  "in.st"};
  ProgramProcess run(kStrace, dir.path(), "", options);
  ASSERT_TRUE(run.started()) << "strace is needed: " << kStrace;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool made = false;
  while (!made && std::chrono::steady_clock::now() < give_up) {
    for (const auto& entry : fs::directory_iterator(dir.file("d"))) {
      made = made || in_private_folder(entry.path().filename().string());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(made);
  fs::rename(dir.file("d"), dir.file("d.moved"));
  fs::create_directory_symlink("elsewhere", dir.file("d"));
  ASSERT_TRUE(run.wait_for_end(deadline_after(std::chrono::seconds(20))));
  EXPECT_EQ(run.exit_status(), 0) << run.err();
  EXPECT_EQ(snapshot_folder(dir.file("d.moved")),
            (FolderSnapshot{{"a.svg", p.whole.at("map.svg")}}));
  EXPECT_EQ(snapshot_folder(dir.file("elsewhere")), FolderSnapshot{});
}

}  // namespace
