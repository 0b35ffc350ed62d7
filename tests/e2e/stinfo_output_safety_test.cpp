// Runs of the built stinfo --svg against what a careful user keeps beside
// an output: folders, links, devices, the input itself, an earlier map; on
// full disks, under a file size limit, racing another run, and ended by a
// signal while it writes. The map either appears whole or not at all, and
// nothing else changes.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/folder_snapshot.h"
#include "support/program_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Each wait takes a fresh deadline from this limit. A signal attempt waits for the folder and then
// for the end of the run, so it can last up to 40 seconds before it fails.
constexpr auto kRunLimit = std::chrono::seconds(20);

// Names in args such as "sf.st" are files the tests make with dir.file. The list reaches the
// program without a shell, so a test that needs a redirection runs /bin/sh itself.
ProgramRun stinfo(const ScratchDir& dir, const std::vector<std::string>& args) {
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

// The committed map of the sample: what a whole --svg of it holds.
std::string sample_map() {
  const Bytes bytes = read_whole_file(SAMPLE_MAP);
  return {bytes.begin(), bytes.end()};
}

// Copies the bytes into a string so that a file can be compared directly with literals, with the
// committed map and with what a run printed.
std::string text_of(const std::string& path) {
  const Bytes bytes = read_whole_file(path);
  return {bytes.begin(), bytes.end()};
}

// Builds the whole of standard error for a refused OUT. Tests compare it with ==, so name must be
// spelt just as the run was given it: "adir", but the full disk + "/map.svg" on a small disk.
std::string refusal(const std::string& name, const std::string& why) {
  return "stinfo: " + name + ": cannot write the map: " + why + "\n";
}

// The size is checked first because text.size() - end.size() is unsigned. For a text shorter than
// the ending it would wrap to a huge position, and compare would throw instead of giving false.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A full table of segments: a map of about a megabyte, long enough to
// write that a signal or another run can meet it midway.
V2StreetFile full_table() {
  V2StreetFile f;
  // 4001 is the segment capacity that the summary of an old file reports, and
  // is_whole_full_table_map counts the same number of lines. Change the two together.
  for (int i = 0; i < 4001; ++i) {
    // Lays the segments on a grid 80 wide with steps of 100: segment 81 starts at (100, 100) and
    // the last, 4000, at (0, 5000). The largest coordinate is 7900 + 90 = 7990, well inside 16
    // bits.
    const auto x = static_cast<std::int16_t>((i % 80) * 100);
    const auto y = static_cast<std::int16_t>((i / 80) * 100);
    // The builder takes x1, x2, y1, y2, not two points, and then the carried word and the
    // attributes. i % 3 gives the kinds 0, 1 and 2 in turn, with subkind 0.
    f.segments.push_back({x, static_cast<std::int16_t>(x + 90), y,
                          static_cast<std::int16_t>(y + 50), 0, static_cast<std::uint16_t>(i % 3)});
    f.addresses.push_back({100, "N", 198, "", "ST"});
  }
  // One name is enough, since the carried word of each segment is 0.
  f.names = {"MAIN"};
  return f;
}

// The search goes on one character after the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa". "<line " cannot overlap itself, so its count is the number of
// line elements.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// Two checks, because either alone can miss damage: the closing tag shows that the end was
// written, and the count of 4001 that no segment's line is lost or doubled before it.
bool is_whole_full_table_map(const std::string& svg) {
  return ends_with(svg, "</svg>\n") && count_of(svg, "<line ") == 4001;
}

TEST(StinfoOutputSafety, AFolderNamedOutIsLeftExactlyAsItWas) {
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  fs::create_directories(dir.file("adir/sub"));
  write_text_file(dir.file("adir/a.svg"), "A");
  write_text_file(dir.file("adir/sub/b.dbf"), "B");
  // Taken after the fixtures are made and before the first run, so that a later difference can
  // come only from a run.
  const FolderSnapshot before = snapshot_folder(dir.path());
  // The message must be the same both times: --overwrite gives leave to replace a file, not a
  // folder.
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> args{"--svg", "adir", "sf.st"};
    if (overwrite) {
      args.emplace_back("--overwrite");
    }
    const ProgramRun run = stinfo(dir, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, refusal("adir", "it is a folder"));
    EXPECT_EQ(snapshot_folder(dir.path()), before) << overwrite;
  }
}

TEST(StinfoOutputSafety, TheInputAndAnEarlierMapAreReplacedOnlyAsTheRuleSays) {
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  // This text serves twice: as an OUT that already exists, and as an input that is not read as a
  // street file.
  write_text_file(dir.file("map.svg"), "EARLIER MAP");
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "sf\nspring3\n").status, 0);
  // The input under a map's name: a second name of the same file.
  ASSERT_EQ(::link(dir.file("sf.st").c_str(), dir.file("sf-too.svg").c_str()), 0);
  // A hard link shares no part of its name with the input, so the refusal cannot rest on comparing
  // names. The set is typed as "spring3", yet its third file counts as an input as well.
  ASSERT_EQ(::link(dir.file("spring3.st3").c_str(), dir.file("names.svg").c_str()), 0);
  const FolderSnapshot before = snapshot_folder(dir.path());
  const std::string usage = "\nTry 'stinfo --help' for more information.\n";
  // Only the end of standard error is compared, so lines a run prints before its refusal do not
  // matter here.
  const struct {
    std::vector<std::string> args;
    std::string err_end;
  } refused[] = {
      // Names swapped by mistake: a street file's name is never OUT.
      {{"--svg", "sf.st", "map.svg"},
       "stinfo: --svg writes an SVG map, not a street file: sf.st ends in .st; name it with "
       ".svg" +
           usage},
      {{"--html", "spring3.St3", "--overwrite", "spring3"},
       "stinfo: --html writes an HTML page, not a street set's file: spring3.St3 ends in .St3; "
       "name it with .html" +
           usage},
      // The map, read as the input, is no street file: nothing is written.
      {{"--svg", "new.svg", "map.svg"},
       "stinfo: map.svg: not read as a street file, so no output is written\n"},
      {{"--svg", "sf-too.svg", "--overwrite", "sf.st"},
       refusal("sf-too.svg", "it is an input of this run")},
      // Any file of a set is an input of a run that reads the set.
      {{"--svg", "names.svg", "--overwrite", "spring3"},
       refusal("names.svg", "it is an input of this run")},
      {{"--svg", "map.svg", "sf.st"}, refusal("map.svg", "it exists (--overwrite replaces it)")},
  };
  // The cases share one folder and one snapshot. That works because each must leave the folder as
  // it found it, which is checked after each run.
  for (const auto& c : refused) {
    const ProgramRun run = stinfo(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.err_end;
    EXPECT_TRUE(ends_with(run.err, c.err_end)) << run.err;
    EXPECT_EQ(snapshot_folder(dir.path()), before) << c.err_end;
  }
  // This run has to come last: it replaces map.svg, after which the snapshot no longer describes
  // the folder.
  const ProgramRun replaced = stinfo(dir, {"--svg", "map.svg", "--overwrite", "sf.st"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(text_of(dir.file("map.svg")), sample_map());
}

TEST(StinfoOutputSafety, LinksAreReplacedNeverFollowedAndDevicesNeverReplaced) {
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  write_text_file(dir.file("kept.svg"), "KEPT");
  // Three links that differ in their targets: an existing file, nothing at all, and the input. A
  // relative target is resolved from the link's own folder, and symlink does not ask whether it
  // exists.
  ASSERT_EQ(::symlink("kept.svg", dir.file("link.svg").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.svg", dir.file("dangling.svg").c_str()), 0);
  ASSERT_EQ(::symlink("sf.st", dir.file("input-link.svg").c_str()), 0);
  const bool root = ::geteuid() == 0;
  // With root's rights a run that replaced its OUT would destroy the machine's own /dev/null. Root
  // therefore uses a node made in the scratch folder, with 1, 3 as the null device's numbers on
  // Linux. Other users cannot make such nodes and name /dev/null itself.
  if (root) {
    ASSERT_EQ(::mknod(dir.file("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  const std::string device = root ? "null" : "/dev/null";
  const FolderSnapshot before = snapshot_folder(dir.path());
  const struct {
    std::string out;
    std::string why;
  } refused[] = {
      {"dangling.svg", "it is a link to nothing"},
      {"input-link.svg", "it is a link to an input of this run"},
      {device, "it is a device"},
  };
  // Each of these runs has --overwrite, so the refusal comes from what OUT is and not from its
  // being there already.
  for (const auto& c : refused) {
    const ProgramRun run = stinfo(dir, {"--svg", c.out, "--overwrite", "sf.st"});
    EXPECT_EQ(run.status, 2) << c.out;
    EXPECT_EQ(run.err, refusal(c.out, c.why));
    EXPECT_EQ(snapshot_folder(dir.path()), before) << c.out;
  }
  struct stat info {};
  // For root the first lstat finds the node and the second is skipped; otherwise the second takes
  // the absolute name as it stands. lstat does not follow links, so a link put in the device's
  // place would fail the check below.
  ASSERT_EQ(::lstat(dir.file(device).c_str(), &info) == 0 || ::lstat(device.c_str(), &info) == 0,
            true);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  // Without --overwrite a link is an existing OUT like any other; with it,
  // the link itself gives way to the map and its target stays.
  EXPECT_EQ(stinfo(dir, {"--svg", "link.svg", "sf.st"}).status, 2);
  const ProgramRun run = stinfo(dir, {"--svg", "link.svg", "--overwrite", "sf.st"});
  EXPECT_EQ(run.status, 0) << run.err;
  // symlink_status looks at the name itself. With status, a link left in place would pass as the
  // regular file it points to.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("link.svg"))));
  EXPECT_EQ(text_of(dir.file("link.svg")), sample_map());
  // Had the run written through the link, this file would now hold the map.
  EXPECT_EQ(text_of(dir.file("kept.svg")), "KEPT");
}

TEST(StinfoOutputSafety, DashWritesTheMapToStandardOutput) {
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  const FolderSnapshot before = snapshot_folder(dir.path());
  const ProgramRun run = stinfo(dir, {"--svg", "-", "sf.st"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, sample_map());
  EXPECT_EQ(snapshot_folder(dir.path()), before);
  // The shell is here for the redirection. /dev/full refuses each write as a full disk would, so
  // the run must notice that its output was lost and not end with status 0.
  const ProgramRun full = run_program_args(
      "/bin/sh", dir.path(), {"-c", std::string(STINFO_PROGRAM) + " --svg - sf.st >/dev/full"});
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "stinfo: standard output: cannot write the map\n");
  // The map and the JSON would both go to standard output, so the run is refused before either is
  // printed.
  const ProgramRun mixed = stinfo(dir, {"--svg", "-", "--json", "sf.st"});
  EXPECT_EQ(mixed.status, 2);
  EXPECT_EQ(mixed.out, "");
}

// A tmpfs of a given size mounted in a fresh folder, unmounted at the end.
class SmallDisk {
 public:
  // A failed mount does not throw, so the caller must check mounted() before using the folder;
  // otherwise the files would land on the ordinary disk. Declare the object after its ScratchDir:
  // it is then destroyed first, and the folder is no longer a mount point when the ScratchDir
  // goes.
  SmallDisk(const std::string& path, const std::string& size) : path_(path) {
    fs::create_directory(path);
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
  // there.
  ~SmallDisk() {
    if (mounted_) {
      (void)::umount2(path_.c_str(), MNT_DETACH);
    }
  }
  // A copy would unmount the same path a second time.
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST(StinfoOutputSafety, OnAFullDiskTheMapIsWholeOrAbsent) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  bool saw_whole = false;
  bool saw_refused = false;
  // tmpfs hands out whole pages. With pages of 4 KiB the notes alone fill the 4k disk, while the
  // larger sizes make the disk run out at different points of the run or not at all.
  for (const char* size : {"4k", "8k", "12k", "16k", "24k", "64k"}) {
    const std::string disk = dir.file(std::string("disk-") + size);
    const SmallDisk mount(disk, size);
    ASSERT_TRUE(mount.mounted()) << size;
    write_text_file(disk + "/notes.txt", std::string(1500, 'n'));
    const FolderSnapshot before = snapshot_folder(disk);
    const ProgramRun run = stinfo(dir, {"--svg", disk + "/map.svg", "sf.st"});
    FolderSnapshot after = snapshot_folder(disk);
    if (run.status == 0) {
      saw_whole = true;
      EXPECT_EQ(text_of(disk + "/map.svg"), sample_map()) << size;
      // With the map taken out, the rest must equal the folder before the run, so a temporary file
      // or folder left beside it fails the comparison.
      after.erase("map.svg");
    } else {
      saw_refused = true;
      EXPECT_EQ(run.status, 2) << size;
      EXPECT_EQ(run.err, refusal(disk + "/map.svg", "the disk is full")) << size;
    }
    EXPECT_EQ(after, before) << size;
  }
  // Without these two checks the test would still pass if each size gave the same outcome and the
  // other branch never ran.
  EXPECT_TRUE(saw_whole);
  EXPECT_TRUE(saw_refused);
}

TEST(StinfoOutputSafety, AFailedOverwriteKeepsTheEarlierMap) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a small tmpfs needs root";
  }
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  const std::string disk = dir.file("disk");
  const SmallDisk mount(disk, "16k");
  ASSERT_TRUE(mount.mounted());
  // Room for one map, not for a second beside it.
  std::string earlier(9000, 'e');
  // The earlier map is 9007 bytes, three pages of 4 KiB out of the four on the disk. The new map
  // must fit in the one page left, since the old one is kept until the new one is complete.
  earlier += "</svg>\n";
  write_text_file(disk + "/map.svg", earlier);
  const FolderSnapshot before = snapshot_folder(disk);
  const ProgramRun run = stinfo(dir, {"--svg", disk + "/map.svg", "--overwrite", "sf.st"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, refusal(disk + "/map.svg", "the disk is full"));
  EXPECT_EQ(snapshot_folder(disk), before);
}

TEST(StinfoOutputSafety, AFileSizeLimitIsAFailureNotADeath) {
  ScratchDir dir;
  write_whole_file(dir.file("sf.st"), read_whole_file(SAMPLE_FILE));
  const FolderSnapshot before = snapshot_folder(dir.path());
  ProcessOptions to_file;
  to_file.args = {"--svg", "map.svg", "sf.st"};
  // The limit is smaller than the sample map, so the write must fail partway.
  to_file.file_size_limit = 4096;
  ProgramProcess run(STINFO_PROGRAM, dir.path(), "", to_file);
  ASSERT_TRUE(run.wait_for_end(deadline_after(kRunLimit)));
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Status 2 shows that
  // the run outlived it and reported the failure; the wait status in the message tells which of
  // the two happened.
  EXPECT_EQ(run.exit_status(), 2) << "wait status " << run.wait_status();
  EXPECT_EQ(run.err(), refusal("map.svg", "it would pass the file size limit"));
  EXPECT_EQ(snapshot_folder(dir.path()), before);

  // The copy keeps the size limit. No snapshot is compared after this run, because redirected.svg
  // is itself a new file in the folder.
  ProcessOptions to_output = to_file;
  to_output.args = {"--svg", "-", "sf.st"};
  to_output.output_file = dir.file("redirected.svg");
  ProgramProcess piped(STINFO_PROGRAM, dir.path(), "", to_output);
  ASSERT_TRUE(piped.wait_for_end(deadline_after(kRunLimit)));
  EXPECT_EQ(piped.exit_status(), 2) << "wait status " << piped.wait_status();
  EXPECT_EQ(piped.err(), "stinfo: standard output: cannot write the map\n");
}

// Without --overwrite the first rename wins: one run publishes the whole
// map, the other ends with status 2 and leaves nothing. With it, both
// publish a whole map, one after the other.
TEST(StinfoOutputSafety, TwoRunsRacingForOneOutGiveOneWholeMap) {
  ScratchDir dir;
  write_whole_file(dir.file("big.st"), build_v2_street_file(full_table()));
  for (const bool overwrite : {false, true}) {
    for (int round = 0; round < 12; ++round) {
      (void)fs::remove(dir.file("map.svg"));
      ProcessOptions options;
      options.args = {"--svg", "map.svg", "big.st"};
      if (overwrite) {
        options.args.emplace_back("--overwrite");
      }
      const std::unique_ptr<ProgramProcess> runs[] = {
          std::make_unique<ProgramProcess>(STINFO_PROGRAM, dir.path(), "", options),
          std::make_unique<ProgramProcess>(STINFO_PROGRAM, dir.path(), "", options)};
      std::vector<int> statuses;
      for (const auto& run : runs) {
        ASSERT_TRUE(run->wait_for_end(deadline_after(kRunLimit)));
        statuses.push_back(run->exit_status());
        // The second to commit waits for the first, and says so once.
        std::string err = run->err();
        const std::string waited =
            "stinfo: map.svg: waiting for another publication of it to "
            "finish...\n";
        if (err.rfind(waited, 0) == 0) {
          err.erase(0, waited.size());
        }
        if (run->exit_status() == 0) {
          EXPECT_EQ(err, "");
        }
        if (run->exit_status() == 2) {
          // Refused by the check, or (both checks passed) by the rename.
          EXPECT_TRUE(err == refusal("map.svg", "it exists (--overwrite replaces it)") ||
                      err == refusal("map.svg",
                                     "another file took the name meanwhile; "
                                     "it is left as it is"))
              << run->err();
        }
      }
      std::sort(statuses.begin(), statuses.end());
      EXPECT_EQ(statuses, (overwrite ? std::vector<int>{0, 0} : std::vector<int>{0, 2}))
          << "round " << round;
      EXPECT_TRUE(is_whole_full_table_map(text_of(dir.file("map.svg")))) << "round " << round;
      const FolderSnapshot left = snapshot_folder(dir.path());
      EXPECT_EQ(left.size(), 2U) << new_hidden_entries({}, left);
    }
  }
}

// Watches a folder for the private folder a run makes, to send the signal
// while the run writes into it.
class FolderWatch {
 public:
  // The watch starts here, before the run does, so events are queued even if they come before the
  // wait. IN_ONLYDIR concerns the watched path, which must be a folder, and does not filter the
  // events. If inotify cannot be opened fd_ stays negative, which poll ignores, and the wait ends
  // at its deadline.
  explicit FolderWatch(const std::string& path) : fd_(::inotify_init1(IN_CLOEXEC)) {
    if (fd_ >= 0) {
      (void)::inotify_add_watch(fd_, path.c_str(), IN_CREATE | IN_ONLYDIR);
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  // A copy would close the same descriptor twice.
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // True once a folder was made in the watched one, false at the deadline.
  bool wait_for_folder(Deadline deadline) const {
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{fd_, POLLIN, 0};
      // Waits in slices of 10 ms, so the deadline is looked at again soon after each one.
      if (::poll(&ready, 1, 10) > 0) {
        // The kernel writes inotify_event records here, hence the alignment. They are not parsed:
        // the arrival of one is the answer.
        alignas(inotify_event) char buffer[4096];
        if (::read(fd_, buffer, sizeof buffer) > 0) {
          return true;
        }
      }
    }
    return false;
  }

 private:
  int fd_;
};

TEST(StinfoOutputSafety, ASignalWhileTheMapIsWrittenLeavesNothing) {
  ScratchDir dir;
  write_whole_file(dir.file("big.st"), build_v2_street_file(full_table()));
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    bool met_midway = false;
    // Whether the signal lands during the write is a matter of timing, so each signal has up to
    // ten attempts and stops at the first that meets the run midway.
    for (int attempt = 0; attempt < 10 && !met_midway; ++attempt) {
      (void)fs::remove(dir.file("map.svg"));
      // A new watch for each attempt, so that no event of an earlier run is taken for this one's.
      const FolderWatch watch(dir.path());
      ProcessOptions options;
      options.args = {"--svg", "map.svg", "big.st"};
      ProgramProcess run(STINFO_PROGRAM, dir.path(), "", options);
      if (watch.wait_for_folder(deadline_after(kRunLimit))) {
        (void)run.send_signal(signal_number);
      }
      ASSERT_TRUE(run.wait_for_end(deadline_after(kRunLimit)));
      const FolderSnapshot left = snapshot_folder(dir.path());
      // Checked whatever the outcome was, since the private folder must be gone after a finished
      // run as well as after an ended one.
      EXPECT_EQ(new_hidden_entries({}, left), "") << signal_number;
      const bool published = file_present(dir.file("map.svg"));
      if (WIFSIGNALED(run.wait_status())) {
        // The run must end by the signal itself and not turn it into an exit status, so that its
        // parent can see what ended it.
        EXPECT_EQ(WTERMSIG(run.wait_status()), signal_number);
        // A signal may also arrive once the map has its name. The run then ends by the signal with
        // a whole map in place, which does not count as midway.
        met_midway = !published;
      } else {
        EXPECT_EQ(run.exit_status(), 0);
      }
      // Published before the signal came: then the map is whole.
      if (published) {
        EXPECT_TRUE(is_whole_full_table_map(text_of(dir.file("map.svg"))));
      }
    }
    EXPECT_TRUE(met_midway) << "no run was met midway by signal " << signal_number;
  }
}

}  // namespace
