// What reaches a terminal commands nothing there: a file named with
// escape sequences, and texts holding C0 controls, DEL and the bytes
// 0x80-0x9F (C1 controls once shown as UTF-8, 0x9B being CSI), through the
// summary and the records of both versions. Every control byte shows as
// \xNN, and a character such as é or ü stays as it is.

#include <gtest/gtest.h>

#include <string>

#include "street_file_builder.h"
#include "street_set_builder.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The first control code point of UTF-8 text other than a line feed:
// C0, DEL or C1, or a byte that is not UTF-8 at all; empty when none.
std::string first_control(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
      ++i;
      continue;
    }
    if (byte == 0x7F || byte < 0x20) {
      return "byte " + std::to_string(byte) + " at " + std::to_string(i);
    }
    // Only the two-byte forms can hold a C1 code point (U+0080-U+009F).
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) {
      return "a byte that starts no UTF-8 character at " + std::to_string(i);
    }
    if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return "a C1 control at " + std::to_string(i);
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        return "a cut UTF-8 character at " + std::to_string(i);
      }
    }
    i += length;
  }
  return "";
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(StinfoTerminal, NoControlByteReachesTheTerminal) {
  ScratchDir dir;
  // ESC [ 2 J clears the screen; ESC ] 0 ; ... BEL sets the window title.
  const std::string old_name = "\x1b[2J\x1b]0;owned\x07-M\xC3\xBCnchen.st";
  V2StreetFile f;
  f.header =
      "Street File Version 2.0 \x9b"
      "31m";
  f.title =
      "Caf\xE9 \x9b"
      "2J\x1b[1m\x85\x7f\r\n";
  f.segments = {{0, 100, 0, 0, 0, 0x0001}};
  f.names = {
      "\x9b"
      "6n \"quoted\" ST"};
  f.addresses = {{1, "\x1b", 9, "\x90",
                  "A\x9d"
                  "B"}};
  write_whole_file(dir.file(old_name), build_v2_street_file(f));

  V3Set s;
  s.title =
      "Set \x9b"
      "2J";
  s.segments = {{0, 0, 100, 0, 0, 0x0303}};
  s.bounds[2] = 100;
  s.addresses = {{1, 9, 2, 10, "\x9b", "\x1b", "\x84\x85", "\"x"}};
  s.names = {"\x1b[5m\x9f"};
  const std::string set_name = "\x1b[31mset";
  write_whole_file(dir.file(set_name + ".st1"), build_st1(s));
  write_whole_file(dir.file(set_name + ".st2"), build_st2(s));
  write_whole_file(dir.file(set_name + ".st3"), build_st3(s));

  for (const std::string& input : {old_name, set_name}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{input}, {"--records", input}}) {
      SCOPED_TRACE(args[0]);
      const ProgramRun run = run_program_args(STINFO_PROGRAM, dir.path(), args);
      EXPECT_EQ(first_control(run.out), "") << run.out;
      EXPECT_EQ(first_control(run.err), "") << run.err;
      EXPECT_NE(run.status, 2) << run.err;
    }
  }
  const ProgramRun old = run_program_args(STINFO_PROGRAM, dir.path(), {"--records", old_name});
  // The name keeps ü, its controls escaped byte by byte.
  EXPECT_TRUE(contains(old.out, "\\x1b[2J\\x1b]0;owned\\x07-M\xC3\xBCnchen.st\n")) << old.out;
  EXPECT_TRUE(contains(old.out, "\"Caf\xC3\xA9 \\x9b2J\\x1b[1m\\x85\\x7f\"")) << old.out;
  EXPECT_TRUE(contains(old.out, "\"\\x9b6n \\\"quoted\\\" ST\"")) << old.out;
  EXPECT_TRUE(contains(old.out, "\"\\x1b\"")) << old.out;
  EXPECT_TRUE(contains(old.out, "\"A\\x9dB\"")) << old.out;
  const ProgramRun set = run_program_args(STINFO_PROGRAM, dir.path(), {"--records", set_name});
  EXPECT_TRUE(contains(set.out, "\\x1b[31mset.st1")) << set.out;
  EXPECT_TRUE(contains(set.out, "\"\\x84\\x85\"")) << set.out;
  EXPECT_TRUE(contains(set.out, "\"\\\"x\"")) << set.out;
  // A message about a file names it escaped too.
  const ProgramRun missing = run_program_args(STINFO_PROGRAM, dir.path(), {"\x1b[2Jgone\x9b.st"});
  EXPECT_EQ(missing.err,
            "stinfo: \\x1b[2Jgone\\x9b.st: cannot open: no such file (looked for it and a name "
            "spelt so apart from letter case)\n");
}

}  // namespace
