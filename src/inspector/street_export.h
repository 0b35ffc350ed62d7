#pragma once

// Writes the decoded content into the formats GIS programs open, through
// GDAL: layer "segments" (a line per segment, with its fields and address
// fields) and layer "street_names". In a build with GDAL the work is done
// by the export module (export_module.h), loaded only when an export is
// asked for; a build without GDAL has this interface too, and says that
// export needs GDAL.

#include <ostream>
#include <string>

#include "inspector/street_content.h"

struct ExportRequest {
  std::string output;  // empty: no export asked for
  std::string driver;  // a GDAL driver name; empty: follow the output's extension
  std::string srs;     // empty: no coordinate system
  bool overwrite = false;
};

// What --help adds to --export when no export can run here: empty in a
// build with GDAL whose export module is installed.
std::string export_help_note();

// False, after a message "stinfo: OUT: ..." on err, when the export failed;
// nothing of a failed export is left behind.
bool export_streets(const StreetContent& content, const ExportRequest& request, std::ostream& err);
