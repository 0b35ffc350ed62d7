#pragma once

// The environment the export helper starts with: built from an allow-list,
// never stinfo's own passed on, so that nothing the environment names can
// bring code into the helper, which runs libgdal's code and its own alone.
//
// Passed on from stinfo's environment, each as stinfo has it (the first
// entry of a name), and nothing else:
//   GDAL_DATA, PROJ_DATA, PROJ_LIB   where GDAL and PROJ find their data
//   LANG, LC_ALL, LC_*               the locale
//   TZ                               the time zone of local times
//   TMPDIR                           where SQLite (GeoPackage) keeps its
//                                    temporary files
// and PATH is always /usr/bin:/bin. So the helper never gets the dynamic
// loader's variables (LD_PRELOAD, LD_LIBRARY_PATH, ...), nor HOME (GDAL
// would read $HOME/.gdal/gdalrc), nor GDAL_CONFIG_FILE, nor any other
// GDAL_*, CPL_*, OGR_* or PROJ setting (GDAL_DRIVER_PATH,
// GDAL_PYTHON_DRIVER_PATH, ...), nor PYTHON*: what it needs of GDAL's
// settings it sets itself. Of GDAL's configuration files only the
// system-wide one (sysconfdir/gdal/gdalrc, /etc/gdal/gdalrc in a
// distribution's GDAL) is still read, as by every GDAL program; it is the
// administrator's.
//
// A build with the address sanitizer (the tests' build) passes on the
// sanitizers' own settings (ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS) too.

#include <string>
#include <vector>

namespace stinfo::exports {

// The helper's environment from stinfo's entries ("NAME=value").
std::vector<std::string> helper_environment(const std::vector<std::string>& entries);

}  // namespace stinfo::exports
