#pragma once

// The two layers of an export, written into a GDAL dataset: "segments", a
// line per segment with its index, kind, subkind, carried word and the
// address fields of its version, and "street_names". Used by the export
// (export_datasets.cpp) only; a failed GDAL call throws ExportFailure
// with GDAL's reason.

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "inspector/common/street_content.h"

// A failed step of the export: what failed in the user's terms, the errno
// value the system left (0 when it says nothing), and GDAL's own text.
class ExportFailure : public std::runtime_error {
 public:
  explicit ExportFailure(const std::string& what, int error = 0, std::string gdal_text = {})
      : std::runtime_error(what), error_(error), gdal_text_(std::move(gdal_text)) {}
  int error() const { return error_; }
  const std::string& gdal_text() const { return gdal_text_; }

 private:
  int error_;
  std::string gdal_text_;
};

// Throws ExportFailure with what, errno and GDAL's last message, unless ok.
void gdal_check(bool ok, const std::string& what);

// Field names have ten characters at most, so that no driver shortens
// one (a DBF holds no more): every format has the same schema.
// srs may be null: no coordinate system. With names_from_carried_word the
// segments have the field "name" too: the name their carried word indexes,
// null when it indexes none.
void write_segments(GDALDataset& dataset, const StreetContent& content, OGRSpatialReference* srs,
                    bool names_from_carried_word);

void write_names(GDALDataset& dataset, const StreetContent& content);
