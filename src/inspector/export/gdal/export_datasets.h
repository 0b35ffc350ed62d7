#pragma once

// The export's datasets, copied from the street file as the StreetFile
// driver reads it (inspector/driver/) by GDAL's own translation
// (GDALVectorTranslate, as ogr2ogr), closed with every error checked, and
// read back: their layers and the records of each counted, and the files
// GDAL names for them listed.

#include <gdal_priv.h>

#include <string>
#include <vector>

namespace stinfo::exports_gdal {

// Where the two datasets of an export are written: the private folder's
// staged paths, or the probe's in-memory folder.
struct DatasetPaths {
  std::string main;
  std::string names;  // empty when the main dataset holds both layers
};

// What the copy adds to the layers.
struct LayerChoices {
  std::string srs;  // as GDAL reads a system from the user; empty: none
};

// The records of the source's two layers, segments first.
std::vector<GIntBig> layer_records(GDALDataset& source);

// Copies the source's layers with the driver named driver_name; throws
// ExportFailure (export_failure.h) when a step fails.
void write_datasets(const std::string& driver_name, const DatasetPaths& paths, GDALDataset& source,
                    const LayerChoices& choices);

// The files of both datasets as GDAL names them once they are reopened by
// the driver named driver_name, after a check that they hold records
// (layer_records): their layers and the features of each. Throws
// ExportFailure when they do not.
std::vector<std::string> dataset_files(const std::string& driver_name, const DatasetPaths& paths,
                                       const std::vector<GIntBig>& records);

// A Shapefile's .cpg: its .dbf's texts are Latin-1, as the street file's.
void write_code_page(const std::string& path);

// Whether errno value error is a failed write: only a write sets these.
bool is_write_error(int error);

}  // namespace stinfo::exports_gdal
