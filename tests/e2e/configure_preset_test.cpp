// tools/configure-preset, which the README's scripts configure through: a
// build folder left by another generator is started afresh with Ninja, and
// the script says so; a Ninja folder is kept. Run on a copy of the presets
// and the script over a project of nothing, so it takes a second.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string generator_of(const std::string& cache) {
  const std::string text = text_of(cache);
  const std::string key = "CMAKE_GENERATOR:INTERNAL=";
  const std::size_t at = text.find(key);
  return at == std::string::npos
             ? ""
             : text.substr(at + key.size(), text.find('\n', at) - at - key.size());
}

ProgramRun shell(const std::string& folder, const std::string& command) {
  return run_program_with("/bin/bash", folder, "", {.args = {"-c", command}});
}

TEST(ConfigurePreset, AFolderOfAnotherGeneratorIsStartedAfreshAndTheScriptSaysSo) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("tools").c_str(), 0755), 0);
  write_text_file(dir.file("tools/configure-preset"),
                  text_of(V2TO3_SOURCE_DIR "/tools/configure-preset"));
  write_text_file(dir.file("CMakePresets.json"), text_of(V2TO3_SOURCE_DIR "/CMakePresets.json"));
  write_text_file(dir.file("CMakeLists.txt"),
                  "cmake_minimum_required(VERSION 3.25)\nproject(probe NONE)\n");
  const std::string cache = dir.file("build/release/CMakeCache.txt");

  const ProgramRun makefiles =
      shell(dir.path(), "cmake -S . -B build/release -G 'Unix Makefiles' >/dev/null");
  ASSERT_EQ(makefiles.status, 0) << makefiles.err;
  ASSERT_EQ(generator_of(cache), "Unix Makefiles");
  write_text_file(dir.file("build/release/left-over"), "x");

  const ProgramRun afresh = shell(dir.path(), "bash tools/configure-preset release >/dev/null");
  EXPECT_EQ(afresh.status, 0) << afresh.err;
  EXPECT_NE(afresh.err.find("build/release was configured with Unix Makefiles, not Ninja: "
                            "starting it afresh\n"),
            std::string::npos)
      << afresh.err;
  EXPECT_EQ(generator_of(cache), "Ninja");
  EXPECT_FALSE(file_present(dir.file("build/release/left-over")));

  write_text_file(dir.file("build/release/kept"), "x");
  const ProgramRun again = shell(dir.path(), "bash tools/configure-preset release >/dev/null");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err.find("afresh"), std::string::npos) << again.err;
  EXPECT_TRUE(file_present(dir.file("build/release/kept")));
}

}  // namespace
