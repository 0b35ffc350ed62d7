#pragma once

// The export through GDAL, the export helper's work: the street file, as
// the StreetFile driver reads it, copied by GDAL's own translation into
// the private folder that stinfo made beside OUT and passed
// to the helper, closed with every error checked, and reopened and its
// layers counted. The helper never publishes: stinfo checks what it left
// and renames it into place itself (street_export_protocol.h).
//
// The files of an export are the plan's (export_names.h), in one of the
// offered formats; before anything is written, a sample export in memory
// that shows the driver to write a folder, to lose a layer or records, or
// to write files the export does not declare refuses it
// (export_driver_probe.h).

#include <ostream>
#include <string>

#include <gdal_priv.h>

#include "inspector/export/street_export.h"

namespace stinfo::exports_gdal {

// False, after a message "stinfo: OUT: ..." on err or the protocol's words
// of a failed write on out, when the export failed. folder is the private
// folder, as a path this process can reach it by.
bool export_through_gdal(GDALDataset& source, const exports::ExportRequest& request,
                         const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace stinfo::exports_gdal
