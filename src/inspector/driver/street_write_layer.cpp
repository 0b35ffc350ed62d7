/*
 * Takes the fields and features a program hands to one of the two layers and turns them into
 * records of the draft in SetWriting. Fields are checked by name as they are created; each feature
 * is decoded at once and stored in the draft's map under its index. The first refusal from either
 * layer is reported as a GDAL error and sets a shared flag, after which both layers turn down
 * further fields and features without another message.
 */
#include <cpl_error.h>

#include <algorithm>
#include <span>

#include "inspector/driver/ogr_streetfile.h"
#include "inspector/export/street_export.h"

namespace stinfo::driver {

namespace {

bool named_in(std::span<const exports::ExportField> fields, const char* name) {
  return std::any_of(fields.begin(), fields.end(),
                     [name](const exports::ExportField& f) { return EQUAL(f.name, name); });
}

}  // namespace

void SetWriting::refuse(const std::string& text) {
  CPLError(CE_Failure, CPLE_AppDefined, "%s: %s; nothing is written", name.c_str(), text.c_str());
  refused = true;
}

StreetWriteLayer::StreetWriteLayer(SetWriting& writing, StreetTable table)
    : writing_(writing),
      table_(table),
      definition_(
          new OGRFeatureDefn(table == StreetTable::kSegments ? kSegmentsLayer : kNamesLayer)) {
  // This reference is the layer's own and is given back by Release in the destructor; whoever else
  // still holds a reference then keeps the definition alive.
  definition_->Reference();
  definition_->SetGeomType(table == StreetTable::kSegments ? wkbLineString : wkbNone);
  SetDescription(definition_->GetName());
}

StreetWriteLayer::~StreetWriteLayer() {
  definition_->Release();
}

int StreetWriteLayer::TestCapability(const char* capability) STREET_GDAL_CONST {
  return EQUAL(capability, OLCSequentialWrite) || EQUAL(capability, OLCCreateField) ||
                 EQUAL(capability, OLCStringsAsUTF8)
             ? TRUE
             : FALSE;
}

OGRErr StreetWriteLayer::CreateField(StreetFieldDefnArg field, int /*approx_ok*/) {
  const char* name = field->GetNameRef();
  const bool segments = table_ == StreetTable::kSegments;
  if (writing_.refused) {
    return OGRERR_FAILURE;  // said once
  }
  // Only segments is tested for the old names; in street_names such a name goes on to the test for
  // known fields.
  if (segments && named_in(exports::kOldAddressFields, name)) {
    writing_.refuse(std::string("the layer segments has the field ") + name +
                    " of an old file's address records: the old layout becomes a set only "
                    "through v2to3, the translator; convert the old file with v2to3");
    return OGRERR_FAILURE;
  }
  const bool known = segments ? named_in(exports::kSegmentFields, name) ||
                                    named_in(exports::kSetAddressFields, name) ||
                                    EQUAL(name, kCarriedNameField)
                              : named_in(exports::kNameFields, name);
  if (!known) {
    // An unknown field is no refusal: it is noted, as in segments.colour, and still added to the
    // definition below like a known one.
    writing_.unknown_fields.push_back(std::string(definition_->GetName()) + "." + name);
  }
  definition_->AddFieldDefn(field);
  return OGRERR_NONE;
}

OGRErr StreetWriteLayer::ICreateFeature(OGRFeature* feature) {
  if (writing_.refused) {
    return OGRERR_FAILURE;
  }
  const bool segments = table_ == StreetTable::kSegments;
  RecordOrRefusal answer;
  std::string earlier;
  std::string who;
  // The feature by its FID (the source's, which ogr2ogr passes on) and
  // its index field, as far as they are known.
  const auto name_it = [&](std::int64_t index) {
    who = feature_label(segments ? kSegmentsLayer : kNamesLayer, feature->GetFID(),
                        segments ? "segment" : "name_index", index);
    return who;
  };
  if (segments) {
    DraftSegment segment;
    answer = segment_from_feature(*feature, segment);
    // The label must be set before try_emplace stores its copy, since a later duplicate is told
    // which feature came first by the label kept in the draft.
    segment.feature = name_it(answer.index);
    if (!answer.refusal) {
      // An index already in the map is left as it is: when two features give segment 12, the
      // second is not stored, earlier gets the first one's label, and the copy is refused below.
      const auto [at, fresh] = writing_.draft.segments.try_emplace(answer.index, segment);
      earlier = fresh ? "" : at->second.feature;
    }
  } else {
    DraftName name;
    answer = name_from_feature(*feature, name);
    name.feature = name_it(answer.index);
    if (!answer.refusal) {
      const auto [at, fresh] = writing_.draft.names.try_emplace(answer.index, name);
      earlier = fresh ? "" : at->second.feature;
    }
  }
  if (!answer.refusal && !earlier.empty()) {
    answer.refusal = std::string(segments ? "segment " : "name_index ") +
                     std::to_string(answer.index) + " again, after " + earlier;
  }
  if (answer.refusal) {
    writing_.refuse(who + ": " + *answer.refusal);
    return OGRERR_FAILURE;
  }
  return OGRERR_NONE;
}

}  // namespace stinfo::driver
