// Standard input on Windows is read in binary: a Ctrl-Z is a character
// like any other, not the end of the input, and only the carriage return
// just before a line feed is dropped, by the reader's own rule.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/console.h"
#include "support/conversion_state.h"

namespace {

using namespace v2to3::platform;

using namespace std::string_literals;

class WindowsConsoleTest : public ConversionTest {
 protected:
  void TearDown() override {
    (void)std::freopen("NUL", "r", stdin);
    ConversionTest::TearDown();
  }
};

TEST_F(WindowsConsoleTest, TypedLinesAreTheBytesSent) {
  write_text_file("typed",
                  "a\r\r\nb\x1a"
                  "c\r\n\x1a\nlast"s);
  // Opened in text mode, as a redirected standard input starts.
  ASSERT_NE(std::freopen("typed", "r", stdin), nullptr);
  std::vector<std::string> lines;
  for (;;) {
    char field[100] = {};
    if (!console_read_line(field, sizeof field).got_line) {
      break;
    }
    lines.emplace_back(field);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a\r",
                                             "b\x1a"
                                             "c",
                                             "\x1a", "last"}));
}

}  // namespace
