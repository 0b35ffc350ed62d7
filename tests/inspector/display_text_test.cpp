// Texts are bytes: Latin-1 into UTF-8, with what a terminal or XML cannot
// show made visible.

#include "inspector/common/display_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

using namespace stinfo::common;

TEST(DisplayText, EveryByteBecomesItsLatin1Character) {
  EXPECT_EQ(latin1_to_utf8("STRA\xDF"
                           "E"),
            "STRA\xC3\x9F"
            "E");  // ß
  EXPECT_EQ(latin1_to_utf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  EXPECT_EQ(latin1_to_utf8("a\tb"), "a\tb");
}

TEST(DisplayText, TerminalAndXmlForms) {
  EXPECT_EQ(quoted_text("A\r\n\\\xE9"), "\"A\\x0d\\x0a\\\\\xC3\xA9\"");
  EXPECT_EQ(xml_text("<a & \"b\">\x01\xE9"), "&lt;a &amp; &quot;b&quot;&gt;\xEF\xBF\xBD\xC3\xA9");
}

// A file's texts are Latin-1 bytes: every C0 control, DEL and each byte
// 0x80-0x9F (the C1 controls once in UTF-8) is escaped; 0xA0 and above
// are characters. A quote of the text is escaped too, so the text ends
// where its quotes say.
TEST(DisplayText, FileTextsAreEscapedByteByByte) {
  const struct {
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"\x1b[31mred", "\"\\x1b[31mred\""},
      {"\x7f\x80\x9b\x9f", "\"\\x7f\\x80\\x9b\\x9f\""},
      {"\xa0\xe9\xff", "\"\xC2\xA0\xC3\xA9\xC3\xBF\""},
      {"a\\x41", "\"a\\\\x41\""},  // a backslash of the file is not an escape
      {"\0"s, "\"\\x00\""},
      {"say \"hi\"\x9b", "\"say \\\"hi\\\"\\x9b\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoted_text(c.bytes), c.shown);
  }
}

// File names are the system's bytes, as a rule UTF-8: characters stay,
// control code points and invalid bytes are escaped.
TEST(DisplayText, FileNamesKeepTheirCharactersAndLoseTheirControls) {
  const struct {
    std::string name;
    const char* shown;
  } cases[] = {
      {"M\xC3\xBCnchen \xE2\x82\xAC.st", "M\xC3\xBCnchen \xE2\x82\xAC.st"},  // ü and €
      {"\x1b]0;owned\x07.st", "\\x1b]0;owned\\x07.st"},                      // C0
      {"a\x7f", "a\\x7f"},                                                   // DEL
      {"\xC2\x9B"
       "2J",
       "\\xc2\\x9b2J"},                          // C1 CSI as UTF-8
      {"\xC2\xA0", "\xC2\xA0"},                  // U+00A0 is no control
      {"\x9b\xFF", "\\x9b\\xff"},                // not UTF-8
      {"\xC3", "\\xc3"},                         // cut short
      {"\xC0\xAF", "\\xc0\\xaf"},                // overlong "/"
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},       // a surrogate
      {"\xF0\x9F\x97\xBA", "\xF0\x9F\x97\xBA"},  // a 4-byte character
      {"a\\b", "a\\\\b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(display_name(c.name), c.shown) << c.shown;
  }
}

TEST(DisplayText, TheUtf8DecoderTakesOnlyTheShortestFormOfACharacter) {
  const struct {
    std::string bytes;
    std::size_t length;  // 0: not UTF-8
    char32_t code_point;
  } cases[] = {
      {"A", 1, U'A'},
      {"\xC3\xA9rest", 2, 0xE9},  // only the first sequence
      {"\xE2\x82\xAC", 3, 0x20AC},
      {"\xF0\x9F\x97\xBA", 4, 0x1F5FA},
      {"\xC2\x80", 2, 0x80},  // the smallest of each length
      {"\xE0\xA0\x80", 3, 0x800},
      {"\xF0\x90\x80\x80", 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},  // the largest
      {"\xF4\x90\x80\x80", 0, 0},         // beyond U+10FFFF
      {"\xED\x9F\xBF", 3, 0xD7FF},        // around the surrogates
      {"\xED\xA0\x80", 0, 0},
      {"\xED\xBF\xBF", 0, 0},
      {"\xEE\x80\x80", 3, 0xE000},
      {"\xC0\x80", 0, 0},  // overlong forms
      {"\xC1\xBF", 0, 0},
      {"\xE0\x9F\xBF", 0, 0},
      {"\xF0\x8F\xBF\xBF", 0, 0},
      {"\x80", 0, 0},                  // a continuation byte first
      {"\xE2\x82", 0, 0},              // cut short
      {"\xE2(\xA1", 0, 0},             // a continuation byte missing
      {"\xF8\x88\x80\x80\x80", 0, 0},  // five bytes
      {"\xFF", 0, 0},
      {"", 0, 0},
  };
  for (const auto& c : cases) {
    char32_t code_point = 0;
    const std::size_t length = decode_utf8(c.bytes, code_point);
    EXPECT_EQ(length, c.length) << quoted_text(c.bytes);
    if (c.length != 0) {
      EXPECT_EQ(code_point, c.code_point) << quoted_text(c.bytes);
    }
  }
}

}  // namespace
