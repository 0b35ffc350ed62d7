#pragma once

// A version 3.0 set being written by a GIS program: GDAL's Create gives
// this dataset, the program makes the layers "segments" and
// "street_names" and their features, and closing it writes the three
// files, whole or not at all (set_commit.h).
//
// The title and P1 come from the creation options TITLE, P1_BITS and P1,
// or else from the dataset metadata of the same names (which ogr2ogr
// copies from its source), P1_BITS before P1. An existing file of the set
// is replaced only with OVERWRITE=YES.

#include "inspector/driver/ogr_streetfile_compat.h"

#include <array>
#include <memory>
#include <string>

#include "inspector/driver/street_write_layer.h"

class StreetWriteDataset final : public GDALDataset {
 public:
  StreetWriteDataset(std::array<std::string, 3> files, CPLStringList options);
  ~StreetWriteDataset() override;
  StreetWriteDataset(const StreetWriteDataset&) = delete;
  StreetWriteDataset& operator=(const StreetWriteDataset&) = delete;

  int GetLayerCount() STREET_GDAL_CONST override;
  OGRLayer* GetLayer(int index) STREET_GDAL_CONST override;
  int TestCapability(const char* capability) STREET_GDAL_CONST override;

 protected:
  OGRLayer* ICreateLayer(const char* name, STREET_GDAL_CREATE_LAYER_REST) override;

 private:
  void finish();
  bool take_texts();

  std::array<std::string, 3> files_;
  CPLStringList options_;
  SetWriting writing_;
  std::array<std::unique_ptr<StreetWriteLayer>, 2> layers_;  // segments, street_names
};

// The dataset GDAL's Create answers, or null after a GDAL error: a name
// that is not a set's .st1 (.st2, .st3, any letter case), an old file's
// name, an option value that cannot be written, or an existing file of
// the set without OVERWRITE=YES.
GDALDataset* create_street_set(const char* name, CSLConstList options);
