/*
 * Checks that the fatal report prints its code and file name, removes the staging file and ends
 * the run with status 1.
 */
#include "run/fatal_io_error.h"

#include <gtest/gtest.h>

#include <string>

#include "support/conversion_state.h"

namespace {

using namespace v2to3::run;

using FatalReportTest = ConversionTest;

TEST_F(FatalReportTest, PrintsTheNumberedMessageAndEnds) {
  for (int code = 1; code <= 16; ++code) {
    // Staged anew on each pass, since the report before it deleted the file.
    write_text_file("v2to3.tmp", "staged");
    const PhaseOutcome outcome =
        run_phase([code] { fatal_io_error("chicago", static_cast<std::int16_t>(code)); });
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out,
              "\n*** " + std::to_string(code) + " Read/Write Error on file: chicago ***");
    EXPECT_FALSE(file_present("v2to3.tmp"));
  }
}

TEST_F(FatalReportTest, NameIsPlainTextOfAnyLength) {
  // Used as a format string, this name would lose its percent signs.
  const std::string name = "100%s %d %n" + std::string(150, 'L');
  const PhaseOutcome outcome = run_phase([&] { fatal_io_error(name.c_str(), 13); });
  EXPECT_EQ(outcome.out, "\n*** 13 Read/Write Error on file: " + name + " ***");
}

}  // namespace
