/*
 * Presents one table of the street content as an OGR layer and builds each feature when it is
 * asked for. Reads go through content(), which picks the edit session's tables if there is a
 * session and the loaded content otherwise, so count, features and extent agree. A row is found by
 * its place in the table; with a session its FID comes from a separate list and may differ from
 * that place. The definition built at construction fixes the field order that the fill functions
 * rely on.
 */
#include <cpl_error.h>
#include <ogr_geometry.h>

#include <iterator>
#include <span>
#include <string>
#include <utility>

#include "inspector/common/display_text.h"
#include "inspector/driver/ogr_streetfile.h"
#include "inspector/export/street_export.h"

namespace stinfo::driver {

namespace {

constexpr int kNameWidth = 29;

// A text width of 0 marks an integer field, and OGR also reads width 0 as no set width.
// AddFieldDefn copies the field, so the local one may go out of scope.
void add_fields(OGRFeatureDefn& definition, std::span<const exports::ExportField> fields) {
  for (const exports::ExportField& f : fields) {
    OGRFieldDefn field(f.name, f.text_width == 0 ? OFTInteger : OFTString);
    field.SetWidth(f.text_width);
    definition.AddFieldDefn(&field);
  }
}

// A new definition starts with no references, so the one taken here is what the layer's destructor
// later releases.
OGRFeatureDefn* new_definition(const char* name, OGRwkbGeometryType geometry) {
  auto* definition = new OGRFeatureDefn(name);
  definition->Reference();
  definition->SetGeomType(geometry);
  return definition;
}

void set_text(OGRFeature& feature, int field, const char* latin1) {
  feature.SetField(field, common::latin1_to_utf8(latin1).c_str());
}

// The address fields from field first on; null without a record.
void fill_addresses(OGRFeature& feature, const common::StreetContent& content, std::size_t i,
                    int first) {
  const bool old = content.format == common::StreetFormat::kOldFile;
  const std::size_t width =
      old ? std::size(exports::kOldAddressFields) : std::size(exports::kSetAddressFields);
  // Segments can outnumber address records. A segment beyond the last record gets null in each
  // address field, so a missing record is not mistaken for addresses of 0.
  if (i >= address_total(content)) {
    for (int f = first; f < first + static_cast<int>(width); ++f) {
      feature.SetFieldNull(f);
    }
    return;
  }
  if (old) {
    const v2to3::format::AddressRecordV2& a = content.old_addresses[i];
    feature.SetField(first, a.first_address);
    feature.SetField(first + 1, a.second_address);
    set_text(feature, first + 2, a.tag1);
    set_text(feature, first + 3, a.tag2);
    set_text(feature, first + 4, a.tag3);
    return;
  }
  const v2to3::format::AddressRecordV3& a = content.new_addresses[i];
  // The order must match kSetAddressFields: numbers at offsets 0 to 3 from first, tags at 4 to 7.
  const int numbers[] = {a.left_from, a.left_to, a.right_from, a.right_to};
  for (int n = 0; n < 4; ++n) {
    feature.SetField(first + n, numbers[n]);
  }
  set_text(feature, first + 4, a.left_tag1);
  set_text(feature, first + 5, a.right_tag1);
  set_text(feature, first + 6, a.left_tag3);
  set_text(feature, first + 7, a.right_tag3);
}

// New definitions, each referenced once for the caller, who releases it.
OGRFeatureDefn* segments_definition(common::StreetFormat format, bool carried_names) {
  // Segment fields come first, then the address fields of the format, then the optional name.
  // fill_segment counts on this order when it starts the addresses right after kSegmentFields.
  OGRFeatureDefn* definition = new_definition(kSegmentsLayer, wkbLineString);
  add_fields(*definition, exports::kSegmentFields);
  add_fields(*definition, format == common::StreetFormat::kOldFile
                              ? std::span<const exports::ExportField>(exports::kOldAddressFields)
                              : std::span<const exports::ExportField>(exports::kSetAddressFields));
  if (carried_names) {
    // The nonzero width is what makes add_fields create a string field here.
    const exports::ExportField name[] = {{kCarriedNameField, kNameWidth}};
    add_fields(*definition, name);
  }
  return definition;
}

OGRFeatureDefn* names_definition() {
  // wkbNone leaves the definition without a geometry field, which the constructor checks before
  // setting a spatial reference.
  OGRFeatureDefn* definition = new_definition(kNamesLayer, wkbNone);
  add_fields(*definition, exports::kNameFields);
  return definition;
}

// Fields and geometry of segment i or name i, in a feature of the
// definition above; texts in UTF-8, each byte as its Latin-1 character.
void fill_segment(OGRFeature& feature, const common::StreetContent& content, std::size_t i,
                  bool carried_names) {
  const v2to3::format::SegmentEnds e = segment_ends(content, i);
  auto* line = new OGRLineString();
  line->addPoint(e.x1, e.y1);
  line->addPoint(e.x2, e.y2);
  // The feature takes ownership of the line, so it must not be deleted here.
  feature.SetGeometryDirectly(line);
  feature.SetFID(static_cast<GIntBig>(i));
  feature.SetField(0, static_cast<int>(i));
  feature.SetField(1, segment_kind(content, i));
  feature.SetField(2, segment_subkind(content, i));
  feature.SetField(3, segment_carried_word(content, i));
  const int first = static_cast<int>(std::size(exports::kSegmentFields));
  fill_addresses(feature, content, i, first);
  if (carried_names) {
    const int field = feature.GetFieldIndex(kCarriedNameField);
    // A carried word that leads to no name gives a null field, distinct from an empty name.
    const std::string* name = name_by_carried_word(content, i);
    if (name == nullptr) {
      feature.SetFieldNull(field);
    } else {
      set_text(feature, field, name->c_str());
    }
  }
}

void fill_name(OGRFeature& feature, const common::StreetContent& content, std::size_t i) {
  feature.SetFID(static_cast<GIntBig>(i));
  feature.SetField(0, static_cast<int>(i));
  set_text(feature, 1, content.names[i].c_str());
}

}  // namespace

// The definition reads the format from content_, since the parameter has been moved from by then;
// content_ must therefore stay declared before definition_.
StreetReadLayer::StreetReadLayer(std::shared_ptr<const common::StreetContent> content,
                                 StreetTable table, bool carried_names, SetEditSession* session,
                                 OGRSpatialReference* srs)
    : content_(std::move(content)),
      table_(table),
      carried_names_(carried_names),
      session_(session),
      definition_(table == StreetTable::kSegments
                      ? segments_definition(content_->format, carried_names)
                      : names_definition()) {
  SetDescription(definition_->GetName());
  if (srs != nullptr && definition_->GetGeomFieldCount() > 0) {
    definition_->GetGeomFieldDefn(0)->SetSpatialRef(srs);
  }
}

StreetReadLayer::~StreetReadLayer() {
  // Released, not deleted: features still held by a caller keep their own references to the
  // definition.
  definition_->Release();
}

const common::StreetContent& StreetReadLayer::content() const {
  return session_ != nullptr ? session_->tables().content : *content_;
}

std::size_t StreetReadLayer::count() const {
  return table_ == StreetTable::kSegments ? segment_total(content()) : content().names.size();
}

// The caller owns the feature, and place must be below count(). With a session the FID set by the
// fill function is replaced: if segment_fids held 0, 2, 5, place 1 would get FID 2 while its first
// field still says 1.
OGRFeature* StreetReadLayer::make_feature(std::size_t place) const {
  auto* feature = new OGRFeature(definition_);
  if (table_ == StreetTable::kSegments) {
    fill_segment(*feature, content(), place, carried_names_);
  } else {
    fill_name(*feature, content(), place);
  }
  if (session_ != nullptr) {
    const SetTables& tables = session_->tables();
    feature->SetFID(
        (table_ == StreetTable::kSegments ? tables.segment_fids : tables.name_fids)[place]);
  }
  return feature;
}

OGRFeature* StreetReadLayer::GetNextFeature() {
  while (next_ < count()) {
    // The place advances before the filters are tested, so a rejected row is not met again. After
    // the last row each call returns null until ResetReading.
    OGRFeature* feature = make_feature(next_++);
    if ((m_poFilterGeom == nullptr || FilterGeometry(feature->GetGeometryRef()) != 0) &&
        (m_poAttrQuery == nullptr || m_poAttrQuery->Evaluate(feature) != 0)) {
      return feature;
    }
    delete feature;
  }
  return nullptr;
}

// Filters do not apply here. With a session the FID has to be looked up; without one it is the
// place itself, so in a table of three rows FID 2 is found and 3 or -1 gives null.
OGRFeature* StreetReadLayer::GetFeature(GIntBig fid) {
  if (session_ != nullptr) {
    const std::optional<std::size_t> place = place_of(session_->tables(), table_, fid);
    return place ? make_feature(*place) : nullptr;
  }
  if (fid < 0 || static_cast<std::size_t>(fid) >= count()) {
    return nullptr;
  }
  return make_feature(static_cast<std::size_t>(fid));
}

GIntBig StreetReadLayer::GetFeatureCount(int force) {
  if (m_poFilterGeom == nullptr && m_poAttrQuery == nullptr) {
    return static_cast<GIntBig>(count());
  }
  // With a filter set, the base class counts by reading the features if force is nonzero, and
  // otherwise answers -1.
  return OGRLayer::GetFeatureCount(force);
}

// Covers the whole segments table whatever filters are set. The names layer, another geometry
// field or a table without bounds gives zeros and a failure.
OGRErr StreetReadLayer::extent_of(int geometry_field, OGREnvelope* extent) const {
  const std::optional<v2to3::format::SegmentBounds> span =
      table_ == StreetTable::kSegments && geometry_field == 0 ? spanned_bounds(content())
                                                              : std::nullopt;
  if (!span) {
    // As OGRLayer's own answer for a layer without geometry or features.
    extent->MinX = extent->MinY = extent->MaxX = extent->MaxY = 0;
    return OGRERR_FAILURE;
  }
  extent->MinX = span->min_x;
  extent->MinY = span->min_y;
  extent->MaxX = span->max_x;
  extent->MaxY = span->max_y;
  return OGRERR_NONE;
}

OGRErr StreetReadLayer::refuse_change() const {
  // The session is tested first, as an editable layer needs a different answer from a read-only
  // one. Each text continues the sentence begun by the layer's name in the error below.
  const char* why =
      session_ != nullptr ? "takes SetFeature, CreateFeature and DeleteFeature, not UpsertFeature"
      : content().format == common::StreetFormat::kOldFile
          ? "is read only: an old street file is never changed; v2to3 makes a set of it, "
            "which opens for update"
          : "is read only: a set is edited when opened for update (a set with problems opens "
            "read only; write a sound one with ogr2ogr -f StreetFile)";
  CPLError(CE_Failure, CPLE_NotSupported, "%s: the layer %s %s",
           common::display_name(content_->name).c_str(), definition_->GetName(), why);
  return OGRERR_UNSUPPORTED_OPERATION;
}

int StreetReadLayer::TestCapability(const char* capability) STREET_GDAL_CONST {
  const bool unfiltered = m_poFilterGeom == nullptr && m_poAttrQuery == nullptr;
  if (EQUAL(capability, OLCRandomRead) || EQUAL(capability, OLCStringsAsUTF8)) {
    return TRUE;
  }
  if (EQUAL(capability, OLCFastFeatureCount)) {
    // Matches GetFeatureCount, which answers from the table size only while no filter is set.
    return unfiltered ? TRUE : FALSE;
  }
  if (EQUAL(capability, OLCFastGetExtent)) {
    return table_ == StreetTable::kSegments ? TRUE : FALSE;
  }
  // The four editing capabilities depend on the session alone, and any capability not named in
  // this method is denied.
  const bool editing = EQUAL(capability, OLCRandomWrite) || EQUAL(capability, OLCSequentialWrite) ||
                       EQUAL(capability, OLCDeleteFeature) || EQUAL(capability, OLCTransactions);
  return editing && session_ != nullptr ? TRUE : FALSE;
}

}  // namespace stinfo::driver
