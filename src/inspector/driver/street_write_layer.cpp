#include "inspector/driver/street_write_layer.h"

#include <cpl_error.h>

#include <algorithm>
#include <span>

#include "inspector/driver/street_feature_records.h"
#include "inspector/driver/street_layer_schema.h"
#include "inspector/export/street_export.h"

namespace {

bool named_in(std::span<const ExportField> fields, const char* name) {
  return std::any_of(fields.begin(), fields.end(),
                     [name](const ExportField& f) { return EQUAL(f.name, name); });
}

}  // namespace

void SetWriting::refuse(const std::string& text) {
  CPLError(CE_Failure, CPLE_AppDefined, "%s: %s; nothing is written", name.c_str(), text.c_str());
  refused = true;
}

StreetWriteLayer::StreetWriteLayer(SetWriting& writing, Table table)
    : writing_(writing),
      table_(table),
      definition_(new OGRFeatureDefn(table == Table::kSegments ? kSegmentsLayer : kNamesLayer)) {
  definition_->Reference();
  definition_->SetGeomType(table == Table::kSegments ? wkbLineString : wkbNone);
  SetDescription(definition_->GetName());
}

StreetWriteLayer::~StreetWriteLayer() {
  definition_->Release();
}

int StreetWriteLayer::TestCapability(const char* capability) {
  return EQUAL(capability, OLCSequentialWrite) || EQUAL(capability, OLCCreateField) ||
                 EQUAL(capability, OLCStringsAsUTF8)
             ? TRUE
             : FALSE;
}

OGRErr StreetWriteLayer::CreateField(OGRFieldDefn* field, int /*approx_ok*/) {
  const char* name = field->GetNameRef();
  const bool segments = table_ == Table::kSegments;
  if (writing_.refused) {
    return OGRERR_FAILURE;  // said once
  }
  if (segments && named_in(kOldAddressFields, name)) {
    writing_.refuse(std::string("the layer segments has the field ") + name +
                    " of an old file's address records: the old layout becomes a set only "
                    "through v2to3, the translator; convert the old file with v2to3");
    return OGRERR_FAILURE;
  }
  const bool known = segments
                         ? named_in(kSegmentFields, name) || named_in(kSetAddressFields, name) ||
                               EQUAL(name, kCarriedNameField)
                         : named_in(kNameFields, name);
  if (!known) {
    writing_.unknown_fields.push_back(std::string(definition_->GetName()) + "." + name);
  }
  definition_->AddFieldDefn(field);
  return OGRERR_NONE;
}

OGRErr StreetWriteLayer::ICreateFeature(OGRFeature* feature) {
  if (writing_.refused) {
    return OGRERR_FAILURE;
  }
  const std::size_t place = features_++;
  const bool segments = table_ == Table::kSegments;
  const std::string who =
      std::string(segments ? "segments" : "street_names") + " feature " + std::to_string(place);
  RecordOrRefusal answer;
  std::int64_t earlier = -1;
  if (segments) {
    DraftSegment segment;
    segment.feature = place;
    answer = segment_from_feature(*feature, segment);
    if (!answer.refusal) {
      const auto [at, fresh] = writing_.draft.segments.try_emplace(answer.index, segment);
      earlier = fresh ? -1 : static_cast<std::int64_t>(at->second.feature);
    }
  } else {
    DraftName name;
    name.feature = place;
    answer = name_from_feature(*feature, name);
    if (!answer.refusal) {
      const auto [at, fresh] = writing_.draft.names.try_emplace(answer.index, name);
      earlier = fresh ? -1 : static_cast<std::int64_t>(at->second.feature);
    }
  }
  if (!answer.refusal && earlier >= 0) {
    answer.refusal = std::string(segments ? "segment " : "name_index ") +
                     std::to_string(answer.index) + " again, after feature " +
                     std::to_string(earlier);
  }
  if (answer.refusal) {
    writing_.refuse(who + ": " + *answer.refusal);
    return OGRERR_FAILURE;
  }
  return OGRERR_NONE;
}
