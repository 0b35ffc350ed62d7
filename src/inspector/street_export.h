#pragma once

// Writes the decoded content into the formats GIS programs open, through
// GDAL: layer "segments" (a line per segment, with its fields and address
// fields) and layer "street_names". A build without GDAL has this
// interface too, and says that export needs GDAL.

#include <ostream>
#include <string>

#include "inspector/street_content.h"

struct ExportRequest {
  std::string output;  // empty: no export asked for
  std::string driver;  // a GDAL driver name; empty: follow the output's extension
  std::string srs;     // empty: no coordinate system
  bool overwrite = false;
};

// True in a build with GDAL.
bool export_available();

// False, after a message "stinfo: OUT: ..." on err, when the export failed;
// nothing of a failed export is left behind.
bool export_streets(const StreetContent& content, const ExportRequest& request, std::ostream& err);
