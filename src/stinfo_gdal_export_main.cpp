// stinfo-gdal-export: the export helper stinfo runs for --export. Its
// work is in src/inspector/export/gdal/street_export_helper.cpp; this only hands it
// the command line and the streams.

#include <exception>
#include <iostream>
#include <new>

#include "inspector/export/gdal/street_export_helper.h"
#include "inspector/export/street_export_protocol.h"
#include "platform/process/parent_process.h"

int main(int argc, char** argv) {
  // First of all: ended with stinfo, never an orphan that goes on.
  v2to3::platform::end_with_parent();
  try {
    return stinfo::exports_gdal::run_export_helper(argc, argv, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "stinfo: not enough memory for the export\n";
  } catch (const std::exception& e) {
    std::cerr << "stinfo: the export failed: " << e.what() << '\n';
  }
  return stinfo::exports::kHelperFailed;
}
