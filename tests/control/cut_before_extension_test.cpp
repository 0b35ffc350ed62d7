// The name rule on Linux: only "/" separates path components; "\" is an
// ordinary character of a name, so a dot after it still cuts.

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

TEST(NameRule, OnlySlashEndsAComponent) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"chicago.old", "chicago"},
      {"maps.v2/chicago.old", "maps.v2/chicago"},
      {"maps.v2/chicago", "maps.v2/chicago"},
      {"maps.v2\\chicago.old", "maps"},
      {"a.b/c\\d.e", "a.b/c\\d"},
      {"c:chicago.st", "c:chicago"},
      {"maps.v2/", "maps.v2/"},
      {"./.hidden", "./"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cut(c.typed), c.kept) << c.typed;
  }
}

}  // namespace
