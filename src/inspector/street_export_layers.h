#pragma once

// The two layers of an export, written into a GDAL dataset: "segments", a
// line per segment with its index, kind, subkind, carried word and the
// address fields of its version, and "street_names". Used by the export
// (street_export_gdal.cpp) only; a failed GDAL call throws ExportFailure
// with GDAL's reason.

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <stdexcept>
#include <string>

#include "inspector/street_content.h"

struct ExportFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws ExportFailure with GDAL's last message, or what, unless ok.
void gdal_check(bool ok, const std::string& what);

// srs may be null: no coordinate system.
void write_segments(GDALDataset& dataset, const StreetContent& content, OGRSpatialReference* srs);

// A GeoPackage layer made without a coordinate system points at the
// undefined geographic one (srs_id 0); map units of a street file are
// Cartesian, so the layer is pointed at the undefined Cartesian one (-1),
// which every GeoPackage holds.
void mark_undefined_cartesian(GDALDataset& dataset, const char* layer);

void write_names(GDALDataset& dataset, const StreetContent& content);
