#pragma once

// A layer of an opened street file: "segments" or "street_names"
// (street_layer_schema.h), over the content the dataset loaded. The
// loaders read no further than the header's counts, at most 4001
// segments and 1501 names, so a feature is made from the decoded record
// when it is asked for: the count, a feature by its FID and the extent
// answer at once, and GDAL's attribute and spatial filters apply to the
// features as they are read.

#include "inspector/driver/ogr_streetfile_compat.h"

#include <cstddef>
#include <memory>

#include "inspector/common/street_content.h"

class StreetReadLayer final : public OGRLayer {
 public:
  enum class Table { kSegments, kNames };

  StreetReadLayer(std::shared_ptr<const StreetContent> content, Table table, bool carried_names);
  ~StreetReadLayer() override;
  StreetReadLayer(const StreetReadLayer&) = delete;
  StreetReadLayer& operator=(const StreetReadLayer&) = delete;

  void ResetReading() override { next_ = 0; }
  OGRFeature* GetNextFeature() override;
  OGRFeature* GetFeature(GIntBig fid) override;
  GIntBig GetFeatureCount(int force) override;
  STREET_GDAL_EXTENT_OVERRIDES
  OGRFeatureDefn* GetLayerDefn() STREET_GDAL_CONST override { return definition_; }
  int TestCapability(const char* capability) STREET_GDAL_CONST override;

 private:
  OGRErr extent_of(int geometry_field, OGREnvelope* extent) const;
  OGRFeature* make_feature(std::size_t i) const;

  std::shared_ptr<const StreetContent> content_;
  Table table_;
  bool carried_names_;
  OGRFeatureDefn* definition_;
  std::size_t count_;
  std::size_t next_ = 0;
};
