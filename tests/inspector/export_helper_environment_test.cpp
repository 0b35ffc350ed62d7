// The export helper's environment from stinfo's: the allow-list's entries
// alone, in stinfo's order, the first of a name only, and PATH of its own.

#include "inspector/export/export_helper_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace stinfo::exports;

TEST(ExportHelperEnvironment, OnlyTheAllowListPassesAndPathIsFixed) {
  const struct {
    std::vector<std::string> given;
    std::vector<std::string> passed;  // before PATH
  } cases[] = {
      {{}, {}},
      // Data, locale, time zone and temporary folder pass, in order.
      {{"TZ=UTC", "GDAL_DATA=/g", "LC_TIME=C", "PROJ_LIB=/p", "LANG=C.UTF-8", "TMPDIR=/t"},
       {"TZ=UTC", "GDAL_DATA=/g", "LC_TIME=C", "PROJ_LIB=/p", "LANG=C.UTF-8", "TMPDIR=/t"}},
      // The loader's, GDAL's other settings, Python's, HOME and PATH never.
      {{"LD_PRELOAD=/x.so", "LD_LIBRARY_PATH=/x", "HOME=/home/u", "PATH=/evil:/usr/bin",
        "GDAL_CONFIG_FILE=/c", "GDAL_PYTHON_DRIVER_PATH=/d", "GDAL_DRIVER_PATH=/d", "CPL_DEBUG=ON",
        "OGR_SQLITE_LOAD_EXTENSIONS=/e.so", "PYTHONPATH=/p", "PYTHONSO=/l.so", "PROJ_NETWORK=ON"},
       {}},
      // Names that only begin like a passed one, or are no locale category.
      {{"GDAL_DATAX=/g", "LC_=x", "LANGUAGE=fr", "TZDIR=/z", "PROJ_DATA_X=/p"}, {}},
      // The first of a name, as getenv finds it; entries without a name or '='.
      {{"GDAL_DATA=/first", "GDAL_DATA=/second", "=x", "GDAL_DATA", "LC_ALL="},
       {"GDAL_DATA=/first", "LC_ALL="}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected = c.passed;
    expected.emplace_back("PATH=/usr/bin:/bin");
    EXPECT_EQ(helper_environment(c.given), expected) << testing::PrintToString(c.given);
  }
}

}  // namespace
