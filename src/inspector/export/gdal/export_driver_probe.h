#pragma once

// The GDAL driver an export is written with, checked before anything is
// written into the private folder: only a driver that creates vector data
// in files is taken, and then only when a sample export in memory shows
// that its files hold both layers and every record, that it writes files
// and not a folder, and that it writes no file this export does not
// declare (and so could neither check nor publish).

#include <gdal_priv.h>

#include <string>

#include "inspector/export/export_names.h"
#include "inspector/export/gdal/export_datasets.h"

// The driver named name; throws ExportFailure when GDAL has none that
// creates vector data in files, or when it is the street files' own.
GDALDriver* file_driver(const std::string& name);

// Throws ExportFailure, in words that name the driver, when the sample
// export (the first record of each layer of source) shows it unfit.
void probe_driver(const ExportPlan& plan, GDALDataset& source, LayerChoices choices);
