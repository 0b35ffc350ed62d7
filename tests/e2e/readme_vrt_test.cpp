// The guide's block that writes a set back from stinfo's Shapefile
// export through a VRT, run as a user copies it: the block is taken from
// docs/gis.md and run whole, in a folder with the set spring3, stinfo first
// on PATH and GDAL_DRIVER_PATH on the driver's plugin. GDAL must not warn:
// a VRT file that begins with blanks makes it take the text for a name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/doc_blocks.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The guide's fenced shell block that writes m.vrt; empty when there is
// none.
std::string guide_vrt_block() {
  for (const DocBlock& block : fenced_blocks(read_text(V2TO3_SOURCE_DIR "/docs/gis.md"))) {
    if (block.info == "sh" && block.text.find("cat >m.vrt") != std::string::npos) {
      return block.text;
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
  const std::string block = guide_vrt_block();
  ASSERT_NE(block, "") << "no shell block that writes m.vrt in docs/gis.md";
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
