#pragma once

// A layer of a set being written: "segments" or "street_names". It takes
// the fields a GIS program creates (an old file's address fields are
// refused, naming v2to3; others it does not know are noted for one
// warning) and decodes each feature at once into the draft, so a refusal
// stops the copy at the feature it names.

#include "inspector/driver/ogr_streetfile_compat.h"

#include <cstddef>
#include <string>
#include <vector>

#include "inspector/driver/set_draft.h"

// What the layers share with their dataset.
struct SetWriting {
  std::string name;  // the set's .st1, for messages
  SetDraft draft;
  std::vector<std::string> unknown_fields;  // "layer.field"
  bool refused = false;                     // something was refused: nothing is written

  // Reports a refusal as a GDAL error and marks the set refused.
  void refuse(const std::string& text);
};

class StreetWriteLayer final : public OGRLayer {
 public:
  enum class Table { kSegments, kNames };

  StreetWriteLayer(SetWriting& writing, Table table);
  ~StreetWriteLayer() override;
  StreetWriteLayer(const StreetWriteLayer&) = delete;
  StreetWriteLayer& operator=(const StreetWriteLayer&) = delete;

  void ResetReading() override {}
  OGRFeature* GetNextFeature() override { return nullptr; }
  OGRFeatureDefn* GetLayerDefn() STREET_GDAL_CONST override { return definition_; }
  int TestCapability(const char* capability) STREET_GDAL_CONST override;
  OGRErr CreateField(StreetFieldDefnArg field, int approx_ok) override;

 protected:
  OGRErr ICreateFeature(OGRFeature* feature) override;

 private:
  SetWriting& writing_;
  Table table_;
  OGRFeatureDefn* definition_;
};
