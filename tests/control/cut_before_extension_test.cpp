// The name rule: a typed name is cut before the first "." of its last path
// component. On Linux only "/" ends a component and "\" is an ordinary
// character of a name; on Windows "\" ends one too, as on DOS, so a dot in
// a folder's name cuts nothing there.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "control/conversion_driver.h"

namespace {

using namespace v2to3::control;

// Which system this test program is built for, as the build says
// (tests/control/CMakeLists.txt, tests/windows.cmake).
constexpr bool kWindowsBuild = V2TO3_WINDOWS_BUILD != 0;

std::string cut(const char* typed) {
  char name[100];
  std::strcpy(name, typed);
  cut_before_extension(name);
  return name;
}

TEST(NameRule, CutAtTheFirstDotOfTheLastComponent) {
  const struct {
    const char* typed;
    const char* on_linux;
    const char* on_windows;
  } cases[] = {
      {"chicago.old", "chicago", "chicago"},
      {"maps.v2/chicago.old", "maps.v2/chicago", "maps.v2/chicago"},
      {"maps.v2/chicago", "maps.v2/chicago", "maps.v2/chicago"},
      {"c:chicago.st", "c:chicago", "c:chicago"},
      {"maps.v2/", "maps.v2/", "maps.v2/"},
      {"./.hidden", "./", "./"},
      {"maps.v2\\chicago.old", "maps", "maps.v2\\chicago"},
      {"maps.v2\\chicago", "maps", "maps.v2\\chicago"},
      {"C:\\maps.v2\\new.st1", "C:\\maps", "C:\\maps.v2\\new"},
      {"a.b/c.d\\e.f", "a.b/c", "a.b/c.d\\e"},
      {"a.b\\c.d/e.f", "a.b\\c.d/e", "a.b\\c.d/e"},
      {"maps.v2\\", "maps", "maps.v2\\"},
      {".\\.hidden", "", ".\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cut(c.typed), kWindowsBuild ? c.on_windows : c.on_linux) << c.typed;
  }
}

}  // namespace
