// The reader on Windows, where what cannot be opened for reading is told
// by CreateFileW: a missing file, a folder and a device all end the run
// with code 1, naming the input as typed.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "reader/street_file_reader.h"
#include "support/conversion_state.h"

namespace {

using namespace v2to3::reader;

using WindowsReaderTest = ConversionTest;

TEST_F(WindowsReaderTest, AnInputThatDoesNotOpenIsCodeOne) {
  ASSERT_TRUE(CreateDirectoryW(L"folder.st", nullptr));
  for (const char* name : {"gone.st", "folder.st", "NUL", "no folder\\in.st"}) {
    set_names(name, "out");
    const PhaseOutcome outcome = run_phase([] { read_v2_street_file(); });
    EXPECT_TRUE(outcome.ended) << name;
    EXPECT_EQ(outcome.status, 1) << name;
    EXPECT_EQ(outcome.out, std::string("\n*** 1 Read/Write Error on file: ") + name + " ***");
    EXPECT_FALSE(file_present("out.st1")) << name;
  }
}

}  // namespace
