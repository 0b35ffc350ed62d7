// The name rule on Windows: "\" separates path components as "/" does, so
// a dot in a folder's name cuts nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "control/conversion_driver.h"

namespace {

std::string cut(const char* typed) {
  char name[100];
  std::strcpy(name, typed);
  cut_before_extension(name);
  return name;
}

TEST(WindowsNameRule, BackslashEndsAComponentAsSlashDoes) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"chicago.old", "chicago"},
      {"maps.v2\\chicago.old", "maps.v2\\chicago"},
      {"maps.v2\\chicago", "maps.v2\\chicago"},
      {"C:\\maps.v2\\new.st1", "C:\\maps.v2\\new"},
      {"a.b/c.d\\e.f", "a.b/c.d\\e"},
      {"a.b\\c.d/e.f", "a.b\\c.d/e"},
      {"c:chicago.st", "c:chicago"},
      {"maps.v2\\", "maps.v2\\"},
      {".\\.hidden", ".\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cut(c.typed), c.kept) << c.typed;
  }
}

}  // namespace
