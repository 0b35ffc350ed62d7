#include "inspector/driver/street_read_layer.h"

#include <utility>

#include "inspector/driver/street_layer_schema.h"

StreetReadLayer::StreetReadLayer(std::shared_ptr<const StreetContent> content, Table table,
                                 bool carried_names)
    : content_(std::move(content)),
      table_(table),
      carried_names_(carried_names),
      definition_(table == Table::kSegments ? segments_definition(content_->format, carried_names)
                                            : names_definition()),
      count_(table == Table::kSegments ? segment_total(*content_) : content_->names.size()) {
  SetDescription(definition_->GetName());
}

StreetReadLayer::~StreetReadLayer() {
  definition_->Release();
}

OGRFeature* StreetReadLayer::make_feature(std::size_t i) const {
  auto* feature = new OGRFeature(definition_);
  if (table_ == Table::kSegments) {
    fill_segment(*feature, *content_, i, carried_names_);
  } else {
    fill_name(*feature, *content_, i);
  }
  return feature;
}

OGRFeature* StreetReadLayer::GetNextFeature() {
  while (next_ < count_) {
    OGRFeature* feature = make_feature(next_++);
    if ((m_poFilterGeom == nullptr || FilterGeometry(feature->GetGeometryRef()) != 0) &&
        (m_poAttrQuery == nullptr || m_poAttrQuery->Evaluate(feature) != 0)) {
      return feature;
    }
    delete feature;
  }
  return nullptr;
}

OGRFeature* StreetReadLayer::GetFeature(GIntBig fid) {
  if (fid < 0 || static_cast<std::size_t>(fid) >= count_) {
    return nullptr;
  }
  return make_feature(static_cast<std::size_t>(fid));
}

GIntBig StreetReadLayer::GetFeatureCount(int force) {
  if (m_poFilterGeom == nullptr && m_poAttrQuery == nullptr) {
    return static_cast<GIntBig>(count_);
  }
  return OGRLayer::GetFeatureCount(force);
}

OGRErr StreetReadLayer::extent_of(int geometry_field, OGREnvelope* extent) const {
  const std::optional<SegmentBounds> span =
      table_ == Table::kSegments && geometry_field == 0 ? spanned_bounds(*content_) : std::nullopt;
  if (!span) {
    return OGRERR_FAILURE;
  }
  extent->MinX = span->min_x;
  extent->MinY = span->min_y;
  extent->MaxX = span->max_x;
  extent->MaxY = span->max_y;
  return OGRERR_NONE;
}

int StreetReadLayer::TestCapability(const char* capability) STREET_GDAL_CONST {
  const bool unfiltered = m_poFilterGeom == nullptr && m_poAttrQuery == nullptr;
  if (EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCStringsAsUTF8)) {
    return TRUE;
  }
  if (EQUAL(capability, OLCFastFeatureCount)) {
    return unfiltered ? TRUE : FALSE;
  }
  if (EQUAL(capability, OLCFastGetExtent)) {
    return table_ == Table::kSegments ? TRUE : FALSE;
  }
  return FALSE;
}
