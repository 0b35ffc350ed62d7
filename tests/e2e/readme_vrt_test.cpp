// The README's block that writes a set back from stinfo's Shapefile
// export through a VRT, run as a user copies it: the block is taken from
// README.md and run whole, in a folder with the set spring3, stinfo first
// on PATH and GDAL_DRIVER_PATH on the driver's plugin. GDAL must not warn:
// a VRT file that begins with blanks makes it take the text for a name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The README's fenced shell block that writes m.vrt; empty when there is
// none.
std::string readme_vrt_block() {
  std::ifstream in(V2TO3_SOURCE_DIR "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string readme = text.str();
  const std::string open = "\n```sh\n";
  for (std::size_t at = readme.find(open); at != std::string::npos;
       at = readme.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    const std::size_t end = readme.find("\n```\n", start - 1);
    std::string block = end == std::string::npos ? "" : readme.substr(start, end + 1 - start);
    if (block.find("cat >m.vrt") != std::string::npos) {
      return block;
    }
  }
  return "";
}

TEST(ReadmeVrt, TheBlockAsCopiedWritesTheSetBackWithoutAWarning) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "springfield\nspring3\n").status, 0);
  ScratchDir tools;
  ASSERT_EQ(::symlink(STINFO_PROGRAM, tools.file("stinfo").c_str()), 0);
  const std::string block = readme_vrt_block();
  ASSERT_NE(block, "") << "no shell block that writes m.vrt in README.md";
  write_text_file(tools.file("block.sh"), block);

  const ProgramRun run = run_program_args(
      "/bin/bash", dir.path(),
      {"-c",
       "command -v ogr2ogr >/dev/null || { echo 'ogr2ogr is missing (Debian: gdal-bin)' >&2; "
       "exit 127; }\n"
       "GDAL_DRIVER_PATH=\"$1\" PATH=\"$0:$PATH\" exec env " SANITIZER_PRELOAD
       " bash \"$0/block.sh\"",
       tools.path(), STREET_PLUGIN_DIR});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "spring3 and back are the same, field by field\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
