// The benchmark file maker: what it refuses, and the random address area.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

TEST(BenchStreetFile, RefusesAnOutputLikeAnOptionAndSizesThatAreNotWholeNumbers) {
  const std::vector<std::vector<std::string>> refused = {
      {"-x", "1", "1", "1"},         // an output that reads as an option
      {"out.st", "1x", "1", "1"},    // a size with letters after it
      {"out.st", "1", "1", "-1"},    // a negative size
      {"out.st", "1", "1", "2.5"},   // not whole
      {"out.st", "", "1", "1"},      // empty
      {"out.st", "4002", "1", "1"},  // more segments than a table holds
      {"out.st", "1", "0", "1"},     // no names
      {"out.st", "1", "1"},          // a size missing
      {"--random-addresses", "-o", "1", "1", "1"},
  };
  for (const std::vector<std::string>& args : refused) {
    ScratchDir dir;
    const ProgramRun run = run_program_args(MAKE_BENCH_STREET_FILE, dir.path(), args);
    SCOPED_TRACE(args[0] + " " + args[1]);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("usage: make_bench_street_file")) << run.err;
    EXPECT_FALSE(file_present(dir.file("out.st")));
    EXPECT_FALSE(file_present(dir.file("-x")));
    EXPECT_FALSE(file_present(dir.file("-o")));
  }
}

// The random area is as long as asked, its records do not repeat, and the
// translator converts the file as it does any other.
TEST(BenchStreetFile, RandomAddressAreaDoesNotRepeat) {
  ScratchDir dir;
  const std::size_t records = 2000;
  ASSERT_EQ(
      run_program_args(MAKE_BENCH_STREET_FILE, dir.path(),
                       {"--random-addresses", "city.st", "4", "2", std::to_string(records * 20)})
          .status,
      0);
  const Bytes file = read_whole_file(dir.file("city.st"));
  // Header, parameter line and the tables of 4 segments and 2 names come
  // first: 304 + 12 * 4 + 30 * 2 bytes.
  const std::size_t area_start = 304 + 12 * 4 + 30 * 2;
  ASSERT_EQ(file.size(), area_start + records * 20);
  std::set<Bytes> distinct;
  for (std::size_t i = 0; i < records; ++i) {
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(area_start + i * 20);
    distinct.insert(Bytes(at, at + 20));
  }
  EXPECT_EQ(distinct.size(), records);
  const ProgramRun run = run_program(V2TO3_PROGRAM, dir.path(), "city\nout\n");
  EXPECT_EQ(run.status, 0) << run.out;
}

}  // namespace
