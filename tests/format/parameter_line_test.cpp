// The parameter line counts as valid only with all eight numbers.

#include "format/parameter_line.h"

#include <gtest/gtest.h>

namespace {

using namespace v2to3::format;

TEST(ParameterLine, ScansEightNumbersAndKeepsTheFirst) {
  const struct {
    const char* text;
    int converted;
    double p1;
  } cases[] = {
      {"1.5 10 20 3 4 5 6 7", 8, 1.5},
      {"  0.25\t1 3 12000.0 12000.0 14000.0 13600.0 1.0\r\n", 8, 0.25},  // any whitespace
      {"1.5 10 20 3 4 5 6", 7, 1.5},                                     // one short
      {"2.5 x", 1, 2.5},
      {"", 0, 0},
      {"abc 1 2 3 4 5 6 7", 0, 0},
  };
  for (const auto& c : cases) {
    const ParameterLine line = scan_parameter_line(c.text);
    EXPECT_EQ(line.converted, c.converted) << c.text;
    EXPECT_EQ(line.P1, c.p1) << c.text;
  }
}

}  // namespace
