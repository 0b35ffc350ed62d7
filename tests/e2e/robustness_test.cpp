// The built program under stress: conversions started at once in one
// folder, interrupts during the staging copy, and a current folder that
// cannot hold the staging file. The large inputs are made here, at run time.
//
// Every wait is bounded (kBound); the bound only stops a hang and is far
// above what any run here needs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "street_file_builder.h"
#include "support/dialogue_texts.h"
#include "support/program_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

constexpr std::chrono::milliseconds kBound{15000};
constexpr std::size_t kMebibyte = std::size_t{1024} * 1024;
constexpr std::size_t kHeaderSize = 300;  // of every new file
constexpr std::size_t kAddressRecordV2Size = 20;
constexpr std::size_t kAddressRecordV3Size = 34;

const std::string kWaitingLine = "\nWaiting for another conversion in this folder to finish...";
const std::string kCreatingLine = "\nCreating a temporary file...";
const std::string kStagingFailure = "Can't create street temporary file or not enough disk space.";
const std::string kWritingLines =
    "\nWriting streets ST1 file...\nWriting streets ST2 file...\nWriting streets ST3 file...";
const std::string kBye = "\nbye!";
const std::string kNoAddresses = "\nIncomplete: no street addresses were written to the ST2 file.";

std::string reading_lines(std::size_t segments, std::size_t names, const std::string& title) {
  return "\nReading streets...\nStreet File Version 2.0\nStreet segments: " +
         std::to_string(segments) + "\nUnique street names: " + std::to_string(names) +
         "\nMap title: " + title + kCreatingLine;
}

// Tables and one address record per segment, all depending on seed, so that
// no two inputs convert alike.
V2StreetFile street_tables(int seed, std::size_t segments, const std::string& title) {
  V2StreetFile f;
  f.title = title;
  const int names = seed + 2;
  for (int i = 0; i < names; ++i) {
    f.names.push_back("STREET " + std::to_string(seed) + "-" + std::to_string(i));
  }
  for (std::size_t n = 0; n < segments; ++n) {
    const int i = static_cast<int>(n);
    const auto x = static_cast<std::int16_t>(seed * 1000 + i % 97 * 10);
    const auto y = static_cast<std::int16_t>(-seed * 1000 + i / 97 * 10);
    f.segments.push_back({x, static_cast<std::int16_t>(x + 10), y, static_cast<std::int16_t>(y + 5),
                          static_cast<std::uint16_t>(i % names),
                          static_cast<std::uint16_t>((i + seed) % 4 | (i % 3) << 8)});
    const std::int32_t low = seed * 100000 + i * 10;
    f.addresses.push_back({low, i % 2 == 0 ? "N" : "SW", low + 8, "", i % 3 == 0 ? "ST" : "AVE"});
  }
  return f;
}

// The same tables with filler bytes after the records, to address_bytes in
// all: bytes the copy must carry whole though no segment reads them.
Bytes street_file_with_area(const V2StreetFile& tables, std::size_t address_bytes,
                            std::uint32_t seed) {
  V2StreetFile f = tables;
  const std::size_t records = f.addresses.size() * kAddressRecordV2Size;
  std::uint32_t state = seed * 2654435761U + 1;
  f.address_tail.resize(address_bytes > records ? address_bytes - records : 0);
  for (unsigned char& byte : f.address_tail) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<unsigned char>(state >> 24);
  }
  return build_v2_street_file(f);
}

// Reports sizes and the first differing offset instead of printing bytes.
::testing::AssertionResult same_bytes(const Bytes& actual, const Bytes& expected) {
  if (actual == expected) {
    return ::testing::AssertionSuccess();
  }
  const auto mismatch =
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure()
         << "size " << actual.size() << ", expected " << expected.size()
         << "; first difference at offset " << (mismatch.first - actual.begin());
}

struct FileSet {
  Bytes st1;
  Bytes st2;
  Bytes st3;
};

FileSet read_file_set(const std::string& base) {
  return {read_whole_file(base + ".st1"), read_whole_file(base + ".st2"),
          read_whole_file(base + ".st3")};
}

void expect_same_set(const FileSet& actual, const FileSet& expected, const std::string& what) {
  EXPECT_TRUE(same_bytes(actual.st1, expected.st1)) << what << ".st1";
  EXPECT_TRUE(same_bytes(actual.st2, expected.st2)) << what << ".st2";
  EXPECT_TRUE(same_bytes(actual.st3, expected.st3)) << what << ".st3";
}

// ---------------------------------------------------------------------------
// Runs started at once in one folder

struct RaceInput {
  const char* name;  // the file is name.st
  int seed;
  std::size_t segments;
  std::size_t mebibytes;  // of address area
};

// Large enough that the staging copies take a while and the runs overlap.
const RaceInput kRaceInputs[] = {
    {"north", 1, 800, 24},
    {"south", 2, 1300, 30},
    {"east", 3, 1800, 34},
    {"west", 4, 4001, 40},
};

struct RacingRun {
  std::string typed;
  int input;                // index into kRaceInputs; -1 for none
  std::string output_base;  // empty for a run that ends early
  std::string early_text;   // all it prints, for a run that ends early
};

const std::vector<RacingRun>& racing_runs() {
  static const std::vector<RacingRun> runs = {
      {"north\nnorth3\n", 0, "north3", ""},
      {"\n", -1, "", kBanner + "\nbye!"},
      {"south.old\nsouth3.st1\n", 1, "south3", ""},
      {"north\n\n", 0, "", kBanner + kOutputPrompt + "\nbye!"},
      {"east\neast3\n", 2, "east3", ""},
      {"west\nwest3\n", 3, "west3", ""},
  };
  return runs;
}

// What a run alone in a fresh folder printed and wrote.
struct AloneRun {
  std::string out;
  FileSet files;
};

// Holds the folder as a running conversion does, until destroyed.
class FolderHold {
 public:
  explicit FolderHold(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~FolderHold() { release(); }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  bool take() const { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void release() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  int fd_;
};

// Where a run that had to wait says so: at the first moment it touches the
// staging file. A full run takes the folder just before "Creating a
// temporary file..."; a run that ends early takes it before its last text,
// so there the waiting line comes just before "bye!".
std::string with_waiting_line(const std::string& alone_out, bool ends_early) {
  const std::string& mark = ends_early ? kBye : kCreatingLine;
  const std::size_t at = ends_early ? alone_out.rfind(mark) : alone_out.find(mark);
  if (at == std::string::npos) {
    return "(the run alone printed no \"" + mark + "\")";
  }
  std::string out = alone_out;
  out.insert(at, kWaitingLine);
  return out;
}

// Six runs of different inputs and early ends, started together in one
// folder. With hold_folder_first the test holds the folder until every run
// has said that it waits, so that all of them queue up behind it.
void race_in_one_folder(bool hold_folder_first) {
  ScratchDir shared;
  std::vector<Bytes> inputs;
  for (const RaceInput& input : kRaceInputs) {
    const V2StreetFile tables = street_tables(input.seed, input.segments,
                                              "Race map " + std::to_string(input.seed) + "\r\n");
    inputs.push_back(street_file_with_area(tables, input.mebibytes * kMebibyte,
                                           static_cast<std::uint32_t>(input.seed)));
    write_whole_file(shared.file(std::string(input.name) + ".st"), inputs.back());
  }

  const std::vector<RacingRun>& runs = racing_runs();
  std::vector<AloneRun> alone(runs.size());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RacingRun& run = runs[i];
    if (run.output_base.empty()) {
      alone[i].out = run.early_text;
      continue;
    }
    ScratchDir own;
    const auto input = static_cast<std::size_t>(run.input);
    write_whole_file(own.file(std::string(kRaceInputs[input].name) + ".st"), inputs[input]);
    const ProgramRun result = run_program(V2TO3_PROGRAM, own.path(), run.typed);
    ASSERT_EQ(result.status, 0) << run.typed;
    ASSERT_TRUE(result.out.ends_with("\nComplete.\nbye!")) << result.out;
    alone[i] = {result.out, read_file_set(own.file(run.output_base))};
  }
  inputs.clear();

  FolderHold hold(shared.path());
  if (hold_folder_first) {
    ASSERT_TRUE(hold.take());
  }
  const Deadline deadline = deadline_after(kBound);
  std::vector<std::unique_ptr<ProgramProcess>> started;
  for (const RacingRun& run : runs) {
    started.push_back(std::make_unique<ProgramProcess>(V2TO3_PROGRAM, shared.path(), run.typed));
    ASSERT_TRUE(started.back()->started());
  }
  if (hold_folder_first) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      ASSERT_TRUE(started[i]->wait_for_output(kWaitingLine, deadline))
          << runs[i].typed << " printed: " << started[i]->out();
    }
    hold.release();
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    ASSERT_TRUE(started[i]->wait_for_end(deadline)) << "still running: " << runs[i].typed;
  }

  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RacingRun& run = runs[i];
    const ProgramProcess& process = *started[i];
    SCOPED_TRACE("typed: " + run.typed);
    EXPECT_EQ(process.exit_status(), 0);
    EXPECT_EQ(process.err(), "");
    const std::string waited = with_waiting_line(alone[i].out, run.output_base.empty());
    if (hold_folder_first || process.out() != alone[i].out) {
      EXPECT_EQ(process.out(), waited);
    }
    if (!run.output_base.empty()) {
      expect_same_set(read_file_set(shared.file(run.output_base)), alone[i].files, run.output_base);
    }
  }
  EXPECT_FALSE(file_present(shared.file("v2to3.tmp")));
}

TEST(Robustness, RunsStartedAtOnceInOneFolderEachMatchTheirRunAlone) {
  race_in_one_folder(false);
}

TEST(Robustness, RunsQueuedBehindAHeldFolderEachWaitOnceThenMatchTheirRunAlone) {
  race_in_one_folder(true);
}

// ---------------------------------------------------------------------------
// Interrupts during the staging copy

// Large enough that the copy is still going when the signal lands, whatever
// the machine; the area is a hole, so the input takes no time to make.
constexpr std::size_t kInterruptedArea = 256 * kMebibyte;
constexpr std::size_t kInterruptedSegments = 200;

// Wakes when a file appears in a folder (inotify), so that a signal can be
// sent the moment the staging copy has begun. Where inotify is missing it
// looks every millisecond instead.
class CreationWatch {
 public:
  explicit CreationWatch(const std::string& folder)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~CreationWatch() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  // Waits until the file at path holds at least one byte.
  bool wait_for_bytes(const std::string& path, Deadline deadline) const {
    for (;;) {
      struct stat info {};
      const bool present = ::stat(path.c_str(), &info) == 0;
      if (present && info.st_size > 0) {
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        return false;
      }
      // Its growth sends no event here: once it exists, look again soon.
      pollfd watch = {fd_, POLLIN, 0};
      (void)::poll(&watch, 1, fd_ >= 0 && !present ? 10 : 1);
      char events[4096];
      while (fd_ >= 0 && ::read(fd_, events, sizeof events) > 0) {
      }
    }
  }

 private:
  int fd_;
};

struct InterruptedInput {
  V2StreetFile tables;
  Bytes front;  // the file up to the hole
};

InterruptedInput make_interrupted_input(const std::string& path) {
  InterruptedInput input{street_tables(5, kInterruptedSegments, "Signal map"), {}};
  input.front = build_v2_street_file(input.tables);
  write_whole_file(path, input.front);
  const std::size_t size =
      input.front.size() - kInterruptedSegments * kAddressRecordV2Size + kInterruptedArea;
  EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
  return input;
}

// The input is as it was made: its front, then zeros to the full size.
::testing::AssertionResult input_unchanged(const std::string& path, const InterruptedInput& input) {
  const std::size_t size =
      input.front.size() - kInterruptedSegments * kAddressRecordV2Size + kInterruptedArea;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> piece(4 * kMebibyte);
  std::size_t at = 0;
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    for (std::size_t i = 0; i < got; ++i, ++at) {
      const unsigned char expected = at < input.front.size() ? input.front[at] : 0;
      if (static_cast<unsigned char>(piece[i]) != expected) {
        return ::testing::AssertionFailure() << "input changed at offset " << at;
      }
    }
  }
  if (at != size) {
    return ::testing::AssertionFailure() << "input size " << at << ", made " << size;
  }
  return ::testing::AssertionSuccess();
}

// Stops the run in its copy: a signal, or (kClosedPipe) the reader of its
// output going away, so that the next progress line meets a closed pipe.
constexpr int kClosedPipe = -1;

const char* signal_label(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    case SIGPIPE:
      return "SIGPIPE";
    case kClosedPipe:
      return "ClosedOutputPipe";
    default:
      return "other";
  }
}

class RobustnessInterrupt : public ::testing::TestWithParam<int> {};

TEST_P(RobustnessInterrupt, DuringTheCopyRemovesTheStagingFileAndEndsByTheSignal) {
  const int stop = GetParam();
  const int signal_number = stop == kClosedPipe ? SIGPIPE : stop;
  ScratchDir dir;
  const InterruptedInput input = make_interrupted_input(dir.file("big.st"));
  const CreationWatch watch(dir.path());
  const Deadline deadline = deadline_after(kBound);
  ProgramProcess run(V2TO3_PROGRAM, dir.path(), "big\nout\n");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(watch.wait_for_bytes(dir.file("v2to3.tmp"), deadline));
  if (stop == kClosedPipe) {
    run.close_output();
  } else {
    ASSERT_TRUE(run.send_signal(signal_number));
  }
  ASSERT_TRUE(run.wait_for_end(deadline));

  EXPECT_EQ(run.end_signal(), signal_number) << "wait status " << run.wait_status();
  EXPECT_FALSE(file_present(dir.file("v2to3.tmp")));
  // The run was stopped in its copy, before any new file.
  EXPECT_FALSE(file_present(dir.file("out.st1"))) << "the run went on past the copy";
  EXPECT_TRUE(input_unchanged(dir.file("big.st"), input));
  // Each progress line is out as soon as it is printed: the dialogue up to
  // the copy, and nothing after it.
  if (stop != kClosedPipe) {
    EXPECT_EQ(run.out(),
              kBanner + kOutputPrompt +
                  reading_lines(kInterruptedSegments, input.tables.names.size(), "Signal map"));
  }
  EXPECT_EQ(run.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, RobustnessInterrupt,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, kClosedPipe),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::string(signal_label(param_info.param));
                         });

// Read from a pipe, the line that announces the copy arrives while the copy
// runs, not with the rest of the output at the end; the bytes of the whole
// output are those of a run read at its end.
TEST(Robustness, ProgressLineArrivesWhileTheCopyRuns) {
  ScratchDir dir;
  const InterruptedInput input = make_interrupted_input(dir.file("big.st"));
  const CreationWatch watch(dir.path());
  const Deadline deadline = deadline_after(kBound);
  const std::string up_to_the_copy =
      kBanner + kOutputPrompt +
      reading_lines(kInterruptedSegments, input.tables.names.size(), "Signal map");
  ProgramProcess run(V2TO3_PROGRAM, dir.path(), "big\nout\n");
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.wait_for_output(kCreatingLine, deadline)) << run.out();
  ASSERT_TRUE(watch.wait_for_bytes(dir.file("v2to3.tmp"), deadline));
  run.read_available();
  EXPECT_EQ(run.out(), up_to_the_copy);
  ASSERT_TRUE(run.wait_for_end(deadline));

  EXPECT_EQ(run.exit_status(), 0) << "wait status " << run.wait_status();
  EXPECT_EQ(run.out(), up_to_the_copy + kWritingLines + "\nComplete.\nbye!");
}

// Under a file size limit (ulimit -f) a write past it fails as a write, and
// the run ends with its message and status 1, leaving no staging file,
// instead of being killed by SIGXFSZ.
TEST(Robustness, FileSizeLimitEndsTheRunWithItsMessage) {
  const std::string st1_st2 = "\nWriting streets ST1 file...\nWriting streets ST2 file...";
  const struct {
    const char* what;
    std::size_t segments;
    std::size_t address_bytes;
    long long limit;
    std::string after_reading;  // what follows "Creating a temporary file..."
  } cases[] = {
      // The staging copy passes the limit: the staging failure.
      {"limit below the area", 300, 8 * kMebibyte, 4LL * 1024 * 1024,
       kStagingFailure + kWritingLines + kNoAddresses + "\nbye!"},
      // The staged 80 020 bytes fit, the address file's 136 334 do not.
      {"limit below the address file", 4001, 4001 * kAddressRecordV2Size, 100000,
       st1_st2 + "\n*** 13 Read/Write Error on file: out ***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const V2StreetFile tables = street_tables(7, c.segments, "Limit map");
    write_whole_file(dir.file("city.st"), street_file_with_area(tables, c.address_bytes, 7));
    ProcessOptions options;
    options.file_size_limit = c.limit;
    const ProgramRun run = run_program_with(V2TO3_PROGRAM, dir.path(), "city\nout\n", options);

    EXPECT_EQ(run.end_signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner + kOutputPrompt +
                           reading_lines(c.segments, tables.names.size(), "Limit map") +
                           c.after_reading);
    EXPECT_FALSE(file_present(dir.file("v2to3.tmp")));
  }
}

// Started as nohup starts it, the run does not stop for SIGHUP.
TEST(Robustness, IgnoredHangupDoesNotStopTheRun) {
  ScratchDir dir;
  const InterruptedInput input = make_interrupted_input(dir.file("big.st"));
  const CreationWatch watch(dir.path());
  const Deadline deadline = deadline_after(kBound);
  ProgramProcess run(V2TO3_PROGRAM, dir.path(), "big\nout\n",
                     ProcessOptions{.ignore_hangup = true});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(watch.wait_for_bytes(dir.file("v2to3.tmp"), deadline));
  ASSERT_TRUE(run.send_signal(SIGHUP));
  ASSERT_TRUE(run.wait_for_end(deadline));

  EXPECT_EQ(run.exit_status(), 0) << "wait status " << run.wait_status();
  EXPECT_EQ(run.out(),
            kBanner + kOutputPrompt +
                reading_lines(kInterruptedSegments, input.tables.names.size(), "Signal map") +
                kWritingLines + "\nComplete.\nbye!");
  EXPECT_EQ(read_whole_file(dir.file("out.st2")).size(),
            kHeaderSize + kInterruptedSegments * kAddressRecordV3Size);
  EXPECT_FALSE(file_present(dir.file("v2to3.tmp")));
}

// ---------------------------------------------------------------------------
// A current folder that cannot hold the staging file (root only)

// A tmpfs mounted for the test, unmounted when it ends. The test process
// first takes a mount namespace of its own where it can, so that even a
// test killed half-way leaves no mount behind.
class TmpfsMount {
 public:
  TmpfsMount(std::string target, const char* options) : target_(std::move(target)) {
    if (::unshare(CLONE_NEWNS) == 0) {
      (void)::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    }
    mounted_ = ::mount("v2to3-test", target_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0;
    error_ = mounted_ ? 0 : errno;
  }
  ~TmpfsMount() {
    if (mounted_ && ::umount2(target_.c_str(), 0) != 0) {
      (void)::umount2(target_.c_str(), MNT_DETACH);
    }
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  int error() const { return error_; }

  bool remount_read_only() {
    if (::mount("v2to3-test", target_.c_str(), "tmpfs",
                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0) {
      return true;
    }
    error_ = errno;
    return false;
  }

 private:
  std::string target_;
  bool mounted_ = false;
  int error_ = 0;
};

constexpr std::size_t kMountSegments = 120;

class RobustnessMount : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "mounting a current folder needs root";
    }
    ASSERT_EQ(::mkdir(current_folder().c_str(), 0755), 0);
  }

  std::string current_folder() const { return dir_.file("cwd"); }

  // Empty when mounted; otherwise why not, for the skip.
  std::string mount_current_folder(const char* options) {
    mount_ = std::make_unique<TmpfsMount>(current_folder(), options);
    if (!mount_->mounted()) {
      return std::string("mount refused: ") + std::strerror(mount_->error());
    }
    return "";
  }

  std::string remount_read_only() {
    if (!mount_->remount_read_only()) {
      return std::string("read-only remount refused: ") + std::strerror(mount_->error());
    }
    return "";
  }

  // Runs in the mounted folder with the input and the new files beside it,
  // by absolute names: the staging failure, then the three writers, then
  // the incomplete end. The segment and name files are those of the same
  // conversion alone, the address file its header alone.
  void expect_staging_failure(std::size_t address_bytes) const {
    const V2StreetFile tables = street_tables(6, kMountSegments, "Mount map");
    const Bytes input = street_file_with_area(tables, address_bytes, 6);
    FileSet alone;
    {
      ScratchDir own;
      write_whole_file(own.file("city.st"), input);
      const ProgramRun result = run_program(V2TO3_PROGRAM, own.path(), "city\nout\n");
      ASSERT_EQ(result.status, 0);
      alone = read_file_set(own.file("out"));
    }
    ASSERT_GT(alone.st2.size(), kHeaderSize);
    write_whole_file(dir_.file("city.st"), input);

    const ProgramRun run = run_program(V2TO3_PROGRAM, current_folder(),
                                       dir_.file("city") + "\n" + dir_.file("out") + "\n");
    EXPECT_EQ(run.out, kBanner + kOutputPrompt +
                           reading_lines(kMountSegments, tables.names.size(), "Mount map") +
                           kStagingFailure + kWritingLines + kNoAddresses + "\nbye!");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const FileSet written = read_file_set(dir_.file("out"));
    EXPECT_TRUE(same_bytes(written.st1, alone.st1)) << "out.st1";
    EXPECT_TRUE(same_bytes(written.st2, Bytes(alone.st2.begin(), alone.st2.begin() + kHeaderSize)))
        << "out.st2";
    EXPECT_TRUE(same_bytes(written.st3, alone.st3)) << "out.st3";
  }

  ScratchDir dir_;
  std::unique_ptr<TmpfsMount> mount_;  // declared after dir_: unmounted first
};

TEST_F(RobustnessMount, CurrentFolderTooSmallForTheCopyIsAStagingFailure) {
  const std::string refused = mount_current_folder("size=1m");
  if (!refused.empty()) {
    GTEST_SKIP() << refused;
  }
  expect_staging_failure(4 * kMebibyte);
  EXPECT_FALSE(file_present(current_folder() + "/v2to3.tmp"));
}

TEST_F(RobustnessMount, ReadOnlyCurrentFolderIsAStagingFailure) {
  std::string refused = mount_current_folder("size=16m");
  if (refused.empty()) {
    refused = remount_read_only();
  }
  if (!refused.empty()) {
    GTEST_SKIP() << refused;
  }
  expect_staging_failure(kMountSegments * kAddressRecordV2Size);
  EXPECT_FALSE(file_present(current_folder() + "/v2to3.tmp"));
}

// A staging file left by an earlier run in a folder that is now read-only
// cannot be deleted or replaced; the run must still not read it into the
// new address file.
TEST_F(RobustnessMount, StaleStagingFileInAReadOnlyFolderIsNeverRead) {
  std::string refused = mount_current_folder("size=16m");
  if (refused.empty()) {
    Bytes stale;
    for (std::size_t n = 0; n < kMountSegments; ++n) {
      const int i = static_cast<int>(n);
      const Bytes record = encode_v2_address({-7000 - i, "E", -6000 - i, "", "RD"});
      stale.insert(stale.end(), record.begin(), record.end());
    }
    write_whole_file(current_folder() + "/v2to3.tmp", stale);
    refused = remount_read_only();
  }
  if (!refused.empty()) {
    GTEST_SKIP() << refused;
  }
  expect_staging_failure(kMountSegments * kAddressRecordV2Size);
}

}  // namespace
