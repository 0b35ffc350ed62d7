/*
 * Exercises the text helpers on NUL-terminated buffers, several of which are changed in place.
 * Results are compared up to the first terminator, so what lies behind it needs a check by index.
 * Bytes from 128 up appear among the inputs because a plain char may be negative there, and they
 * must still count as neither whitespace nor letters.
 */
#include "text/text_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace v2to3::text;

// The buffer has room for the whole source and its terminator. The X filling makes a missing
// terminator show up as extra letters in the result.
std::string word(const std::string& source, int number, bool to_end) {
  std::string destination(source.size() + 1, 'X');
  extract_word(source.c_str(), destination.data(), static_cast<std::int16_t>(number),
               to_end ? 1 : 0);
  return destination.c_str();
}

struct WordCase {
  std::string source;
  int number;
  bool to_end;
  std::string expected;
};

TEST(ExtractWord, Cases) {
  const std::string header = "Street File Version 2.0\r\n";
  const WordCase cases[] = {
      {"", 1, false, ""},
      {"", 3, true, ""},
      {" \t\r\n\v\f", 1, false, ""},  // whitespace only
      {" \t\r\n\v\f", 2, true, ""},
      {header, 1, false, "Street"},
      {header, 4, false, "2.0"},             // without the line break
      {header, 3, true, "Version 2.0\r\n"},  // to the end, line break included
      {header, 5, false, ""},                // fewer words than asked for
      {header, 0, false, "Street"},          // 0 and negatives count as 1
      {header, -7, false, "Street"},
      {"  \tlead  word", 1, false, "lead"},  // leading whitespace never copied
      {"  \tlead  word", 1, true, "lead  word"},
      {"a\v\fb", 2, false, "b"},           // any whitespace run separates
      {"caf\xE9 x", 1, false, "caf\xE9"},  // bytes from 128 up are no whitespace
  };
  for (const WordCase& c : cases) {
    EXPECT_EQ(word(c.source, c.number, c.to_end), c.expected)
        << "source \"" << c.source << "\" word " << c.number << " to_end " << c.to_end;
  }
}

TEST(ReplaceChar, CutsAtTheFirstOccurrenceWhenReplacingWithTheTerminator) {
  char text[] = "chicago.old.st";
  replace_char(text, '.', '\0');
  EXPECT_STREQ(text, "chicago");
  // The dots stood at 7 and 11, so this one lies behind the new end of the text, where
  // EXPECT_STREQ does not look.
  EXPECT_EQ(text[11], '\0');  // later occurrences became terminators too

  char unchanged[] = "no dots here";
  replace_char(unchanged, '.', '\0');
  EXPECT_STREQ(unchanged, "no dots here");

  char swapped[] = "a:b:c";
  replace_char(swapped, ':', '-');
  EXPECT_STREQ(swapped, "a-b-c");
}

TEST(CountChar, CountsBeforeTheTerminator) {
  EXPECT_EQ(count_char("x:y:z", ':'), 2);
  EXPECT_EQ(count_char("plain", ':'), 0);
  EXPECT_EQ(count_char("", ':'), 0);
  EXPECT_EQ(count_char("\xFF\xFF", '\xFF'), 2);
}

// Edits its own copy in place. Going back through c_str() drops the leftover characters, since the
// string's size does not shrink with the text.
std::string without_spaces(std::string text) {
  remove_spaces(text.data());
  return text.c_str();
}

TEST(RemoveSpaces, DeletesEveryWhitespaceCharacter) {
  EXPECT_EQ(without_spaces(" \t\r\n\v\f"), "");
  EXPECT_EQ(without_spaces("NW"), "NW");
  EXPECT_EQ(without_spaces(" N "), "N");
  EXPECT_EQ(without_spaces("N W\r\n"), "NW");
  EXPECT_EQ(without_spaces("\xA0x\xA0"), "\xA0x\xA0");  // 160 is no whitespace
  EXPECT_EQ(without_spaces(std::string(150, ' ') + "long"), "long");
}

TEST(ToUpperString, ChangesOnlyTheLettersAToZ) {
  char text[] = "abz AZ 09 .:-_ \xE4\xFF";
  // A Latin-1 conversion would turn 0xE4 into 0xC4; here both high bytes must stay as they are.
  to_upper_string(text);
  EXPECT_STREQ(text, "ABZ AZ 09 .:-_ \xE4\xFF");
}

}  // namespace
