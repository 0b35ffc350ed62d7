#pragma once

// The GDAL driver an export is written with, judged before anything is
// written into the private folder: only an offered format's driver
// (export_names.h), which creates vector data in files, and then only
// when the export, written whole in
// memory first, shows that its files hold both layers and every record,
// that it writes files and not a folder, and that it writes no file this
// export does not declare (and so could neither check nor publish).

#include <gdal_priv.h>

#include <string>

#include "inspector/export/export_names.h"
#include "inspector/export/gdal/export_datasets.h"
#include "inspector/export/gdal/export_staged_files.h"

namespace stinfo::exports_gdal {

// The driver named name; throws ExportFailure when GDAL has none
// registered that creates vector data.
GDALDriver* file_driver(const std::string& name);

// Writes the export of source into memory, its names settled as declared
// (export_staged_files.h); throws ExportFailure, in words that name the
// driver, when that shows the driver unfit.
void write_in_memory(const exports::ExportPlan& plan, GDALDataset& source,
                     const LayerChoices& choices, const MemoryFolder& memory);

}  // namespace stinfo::exports_gdal
