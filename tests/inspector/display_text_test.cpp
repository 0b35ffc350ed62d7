// Texts are bytes: Latin-1 into UTF-8, with what a terminal or XML cannot
// show made visible.

#include "inspector/display_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

TEST(DisplayText, EveryByteBecomesItsLatin1Character) {
  EXPECT_EQ(latin1_to_utf8("STRA\xDF"
                           "E"),
            "STRA\xC3\x9F"
            "E");  // ß
  EXPECT_EQ(latin1_to_utf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  EXPECT_EQ(latin1_to_utf8("a\tb"), "a\tb");
}

TEST(DisplayText, TerminalAndXmlForms) {
  EXPECT_EQ(printable_text("A\r\n\\\xE9"), "A\\x0d\\x0a\\\\\xC3\xA9");
  EXPECT_EQ(xml_text("<a & \"b\">\x01\xE9"), "&lt;a &amp; &quot;b&quot;&gt;\xEF\xBF\xBD\xC3\xA9");
}

}  // namespace
