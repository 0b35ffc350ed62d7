#pragma once

// What the driver left in the private folder, made to match the export's
// declared names before stinfo checks and publishes them.

#include <string>

#include "inspector/common/street_content.h"
#include "inspector/export/export_names.h"
#include "inspector/export/gdal/export_datasets.h"

// A folder the driver made in the private folder is removed and ends the
// export; a file whose name differs from a declared one only in letter
// case (GDAL writes O.shp for O.SHP) is given the declared name. Throws
// ExportFailure.
void settle_staged_files(const ExportPlan& plan, const std::string& folder);

// Reopens the datasets at paths and throws ExportFailure when they do not
// hold what was written, or when the driver names a file among them that
// this export does not declare.
void check_staged_files(const ExportPlan& plan, const DatasetPaths& paths,
                        const StreetContent& content);
