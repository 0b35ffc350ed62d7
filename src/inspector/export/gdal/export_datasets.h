#pragma once

// The export's datasets written through GDAL, closed with every error
// checked, and read back: their layers and the records of each counted,
// and the files GDAL names for them listed.

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <string>
#include <vector>

#include "inspector/common/street_content.h"

// Where the two datasets of an export are written: the private folder's
// staged paths, or the probe's in-memory folder.
struct DatasetPaths {
  std::string main;
  std::string names;  // empty when the main dataset holds both layers
};

// What the layers hold beyond the content itself.
struct LayerChoices {
  OGRSpatialReference* srs = nullptr;  // null: no coordinate system
  bool names_from_carried_word = false;
};

// Throws ExportFailure (street_export_layers.h) when a step fails.
void write_datasets(GDALDriver* driver, const DatasetPaths& paths, const StreetContent& content,
                    const LayerChoices& choices);

// The files of both datasets as GDAL names them once they are reopened by
// the driver named driver_name, after a check that they hold what was
// written: their layers and the features of each. Throws ExportFailure
// when they do not.
std::vector<std::string> dataset_files(const std::string& driver_name, const DatasetPaths& paths,
                                       const StreetContent& content);

// A Shapefile's .cpg: its .dbf's texts are Latin-1, as the street file's.
void write_code_page(const std::string& path);

// Whether errno value error is a failed write: only a write sets these.
bool is_write_error(int error);
