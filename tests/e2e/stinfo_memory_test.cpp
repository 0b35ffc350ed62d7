// stinfo costs what it shows, not what a file holds: an old file of 2 GiB
// (made sparse at run time) whose address area runs on past its segments
// goes through every mode within one fixed ceiling of peak memory, the
// same ceiling whatever the file's size, and gives what the same file cut
// after its last segment's record gives, apart from the note on the
// records behind them.
//
// Each run's peak resident size is the one wait4 reports for it (which
// includes any helper it starts and waits for), taken by peak_memory_run,
// which starts it from a small process of its own, so that the figure is
// not this test program's size. Timings are bench/run's business, not this
// test's.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "street_file_builder.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

constexpr std::int64_t kLargeSize = std::int64_t{2} << 30;
// Peak resident memory of any one run, far below the file's size and far
// above what the tables and their outputs take.
constexpr long kCeilingKib = 64L * 1024;
// The export's helper carries GDAL and its libraries, which take more than
// all the rest (some 160 MiB under AddressSanitizer); still a fixed figure.
constexpr long kExportCeilingKib = 256L * 1024;
// A run that reads the whole file fails on this before it swamps the
// machine. AddressSanitizer maps terabytes of shadow memory at start, so
// a build with it runs without this limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
constexpr rlim_t kAddressSpaceLimit = rlim_t{3} << 30;
constexpr auto kRunDeadline = std::chrono::seconds(60);

struct MeasuredRun {
  int status = -1;    // exit status; -1 when the run did not exit normally
  long peak_kib = 0;  // its peak resident size
  std::string out;    // what it wrote on standard output
};

// Runs stinfo in folder with args, standard output into a file there,
// through peak_memory_run, in a process group of its own that the deadline
// ends whole.
MeasuredRun run_measured(const ScratchDir& dir, const std::vector<std::string>& args) {
  const std::string report_path = dir.file("run.peak");
  std::vector<std::string> words = {PEAK_MEMORY_RUN, report_path, STINFO_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const std::string out_path = dir.file("run.out");
  MeasuredRun run;
  (void)::unlink(report_path.c_str());
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDWR);
    const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
    if (::setpgid(0, 0) != 0 || out < 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(null, 2) < 0 || ::chdir(dir.path().c_str()) != 0 ||
        (kLimitAddressSpace && ::setrlimit(RLIMIT_AS, &limit) != 0)) {
      ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  int wait_status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunDeadline;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &wait_status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended == 0) {
    ::kill(-pid, SIGKILL);
    (void)::waitpid(pid, &wait_status, 0);
    ADD_FAILURE() << args[0] << ": still running after the deadline";
    return run;
  }
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) {
    ADD_FAILURE() << "peak_memory_run did not run stinfo " << args[0];
    return run;
  }
  std::ifstream report(report_path);
  if (!(report >> run.status >> run.peak_kib)) {
    ADD_FAILURE() << "no status and peak in " << report_path;
  }
  const Bytes out = read_whole_file(out_path);
  run.out.assign(out.begin(), out.end());
  return run;
}

// A full table of segments, each with its address record, a few names.
V2StreetFile full_file() {
  V2StreetFile f;
  f.title = "Every segment\r\n";
  for (int i = 0; i < 4001; ++i) {
    const auto x = static_cast<std::int16_t>((i % 63) * 100);
    const auto y = static_cast<std::int16_t>((i / 63) * 100);
    f.segments.push_back(
        {x, static_cast<std::int16_t>(x + 100), y, y, 0, static_cast<std::uint16_t>(i % 4)});
    f.addresses.push_back({100 + i, "N", 198 + i, "", "ST"});
  }
  f.names = {"ELM ST", "OAK AVE", "MAIN ST"};
  return f;
}

bool is_note_line(const std::string& line) {
  return line.find("after the last segment's, not used") != std::string::npos;
}

// The output without the change on the records behind the segments'; for
// a JSON document, without that entry in its list of changes.
std::string without_note(const std::string& text) {
  if (text.rfind('{', 0) == 0) {
    nlohmann::json document = nlohmann::json::parse(text);
    nlohmann::json& changes = document["conversion_changes"];
    for (auto it = changes.begin(); it != changes.end();) {
      it = is_note_line((*it)["text"].get<std::string>()) ? changes.erase(it) : it + 1;
    }
    return document.dump(1);
  }
  std::string kept;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(from, next - from);
    if (!is_note_line(line)) {
      kept += line;
    }
    from = next;
  }
  return kept;
}

TEST(StinfoMemory, EveryModeCostsTheSameOnAHugeFileAsOnItsCutCopy) {
  ScratchDir cut;
  ScratchDir large;
  const V2StreetFile f = full_file();
  const Bytes bytes = build_v2_street_file(f);
  write_whole_file(cut.file("streets.st"), bytes);
  write_whole_file(large.file("streets.st"), bytes);
  // Whole records up to 2 GiB, so the one note is on the records behind.
  const auto area = static_cast<std::int64_t>(v2_offsets(f).address_area);
  const std::int64_t size = area + (kLargeSize - area) / 20 * 20;
  std::filesystem::resize_file(large.file("streets.st"), static_cast<std::uintmax_t>(size));
  // The set both are compared with: the cut file's translation.
  for (const ScratchDir* dir : {&cut, &large}) {
    write_whole_file(dir->file("set_source.st"), bytes);
    ASSERT_EQ(run_program(V2TO3_PROGRAM, dir->path(), "set_source\nset\n").status, 0);
  }

  const struct {
    const char* mode;
    std::vector<std::string> args;
    const char* output;  // the file it writes, compared too; none for standard output alone
    bool noted;          // its output has the note on the records behind the segments'
    long ceiling_kib = kCeilingKib;
  } modes[] = {
    {"summary", {"streets.st"}, nullptr, true},
    {"records", {"--records", "streets.st"}, nullptr, true},
    {"json", {"--json", "streets.st"}, nullptr, true},
    {"compare", {"--compare", "streets.st", "set"}, nullptr, true},
    {"svg", {"--svg", "map.svg", "streets.st"}, "map.svg", false},
    {"html", {"--html", "map.html", "streets.st"}, "map.html", false},
#if defined(STINFO_HAS_EXPORT)
    // stinfo waits for its export helper, whose peak wait4 folds in.
    {"export",
     {"--export", "streets.geojson", "streets.st"},
     "streets.geojson",
     false,
     kExportCeilingKib},
#endif
  };
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    const MeasuredRun small = run_measured(cut, m.args);
    const MeasuredRun huge = run_measured(large, m.args);
    EXPECT_EQ(small.status, 0);
    EXPECT_EQ(huge.status, 0);
    EXPECT_LT(small.peak_kib, m.ceiling_kib);
    EXPECT_LT(huge.peak_kib, m.ceiling_kib);
    // Compared whole; the outputs are too long to print on a mismatch.
    EXPECT_TRUE(without_note(huge.out) == without_note(small.out));
    EXPECT_EQ(huge.out != small.out, m.noted);
    if (m.output != nullptr) {
      EXPECT_EQ(read_whole_file(large.file(m.output)), read_whole_file(cut.file(m.output)));
    }
  }
  // The change counts the records behind the segments', and only there.
  const MeasuredRun summary = run_measured(large, {"streets.st"});
  EXPECT_NE(summary.out.find("change: " + std::to_string((size - area) / 20 - 4001) +
                             " address records after the last segment's, not used\n"),
            std::string::npos)
      << summary.out;
}

}  // namespace
