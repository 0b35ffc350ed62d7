/*
 * Writes street content into a GDAL dataset as two layers, one row per segment and one per name.
 * Each writer creates its layer, adds the fields from the tables in street_export.h, then fills
 * features by field position, so the order of those tables and the order of the SetField calls
 * must change together. Texts go through latin1_to_utf8 on their way in, as OGR strings are UTF-8.
 * The first GDAL failure leaves through gdal_check as an ExportFailure; rows written before it are
 * not undone here.
 */
#include "inspector/export/gdal/street_export_layers.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <initializer_list>
#include <iterator>
#include <span>

#include "inspector/common/display_text.h"
#include "inspector/export/street_export.h"

namespace {

// Appends to the fields already there, so the order of the calls settles the positions. A
// text_width of 0 selects an integer field, and as an OGR width it means no limit.
void add_fields(OGRLayer* layer, std::span<const ExportField> fields) {
  for (const ExportField& f : fields) {
    OGRFieldDefn field(f.name, f.text_width == 0 ? OFTInteger : OFTString);
    field.SetWidth(f.text_width);
    gdal_check(layer->CreateField(&field) == OGRERR_NONE,
               std::string("cannot add the field ") + f.name);
  }
}

void define_segment_fields(OGRLayer* layer, StreetFormat format) {
  add_fields(layer, kSegmentFields);
  add_fields(layer, format == StreetFormat::kOldFile
                        ? std::span<const ExportField>(kOldAddressFields)
                        : std::span<const ExportField>(kSetAddressFields));
}

// Fields by position, in the order define_segment_fields made them.
void set_address_fields(OGRFeature& feature, const StreetContent& content, std::size_t i) {
  // The address fields start behind the four segment fields: positions 4 to 8 for an old file, 4
  // to 11 for a set.
  const int first = static_cast<int>(std::size(kSegmentFields));
  if (content.format == StreetFormat::kOldFile) {
    // A segment without an address record gets nulls, which a reader can tell from a real address
    // number 0.
    if (i >= content.old_addresses.size()) {
      for (int f = first; f < first + static_cast<int>(std::size(kOldAddressFields)); ++f) {
        feature.SetFieldNull(f);
      }
      return;
    }
    const AddressRecordV2& a = content.old_addresses[i];
    feature.SetField(first, a.first_address);
    feature.SetField(first + 1, a.second_address);
    feature.SetField(first + 2, latin1_to_utf8(a.tag1).c_str());
    feature.SetField(first + 3, latin1_to_utf8(a.tag2).c_str());
    feature.SetField(first + 4, latin1_to_utf8(a.tag3).c_str());
    return;
  }
  if (i >= content.new_addresses.size()) {
    // 8 is the number of entries in kSetAddressFields and of the SetField calls below.
    for (int f = first; f < first + 8; ++f) {
      feature.SetFieldNull(f);
    }
    return;
  }
  const AddressRecordV3& a = content.new_addresses[i];
  feature.SetField(first, a.left_from);
  feature.SetField(first + 1, a.left_to);
  feature.SetField(first + 2, a.right_from);
  feature.SetField(first + 3, a.right_to);
  feature.SetField(first + 4, latin1_to_utf8(a.left_tag1).c_str());
  feature.SetField(first + 5, latin1_to_utf8(a.right_tag1).c_str());
  feature.SetField(first + 6, latin1_to_utf8(a.left_tag3).c_str());
  feature.SetField(first + 7, latin1_to_utf8(a.right_tag3).c_str());
}

// CSV: numbers unquoted and a .csvt beside the file, so that numbers read
// back as integers and tags that look like numbers stay texts. extra
// applies to CSV only.
CPLStringList layer_options(GDALDataset& dataset, std::initializer_list<const char*> extra) {
  CPLStringList options;
  if (EQUAL(dataset.GetDriver()->GetDescription(), "CSV")) {
    options.AddString("CREATE_CSVT=YES");
    options.AddString("STRING_QUOTING=IF_NEEDED");
    for (const char* option : extra) {
      options.AddString(option);
    }
  }
  return options;
}

}  // namespace

void gdal_check(bool ok, const std::string& what) {
  if (!ok) {
    // Copied first, before a later call can change errno.
    const int error = errno;
    const char* message = CPLGetLastErrorMsg();
    throw ExportFailure(what, error, message != nullptr ? message : "");
  }
}

void write_segments(GDALDataset& dataset, const StreetContent& content, OGRSpatialReference* srs,
                    bool names_from_carried_word) {
  // The CSV driver leaves geometry out unless asked, hence AS_WKT. The option list is a temporary
  // that lives until CreateLayer returns.
  OGRLayer* layer = dataset.CreateLayer("segments", srs, wkbLineString,
                                        layer_options(dataset, {"GEOMETRY=AS_WKT"}).List());
  gdal_check(layer != nullptr, "cannot create the layer segments");
  define_segment_fields(layer, content.format);
  if (names_from_carried_word) {
    add_fields(layer, kCarriedNameFields);
  }
  // The last field is the name only if kCarriedNameFields was added just above; otherwise this is
  // the last address field and the index goes unused.
  const int name_field = layer->GetLayerDefn()->GetFieldCount() - 1;
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    OGRFeature feature(layer->GetLayerDefn());
    const SegmentEnds e = segment_ends(content, i);
    OGRLineString line;
    line.addPoint(e.x1, e.y1);
    line.addPoint(e.x2, e.y2);
    // SetGeometry copies the line, so the local one may end with this pass.
    feature.SetGeometry(&line);
    feature.SetField(0, static_cast<int>(i));
    feature.SetField(1, segment_kind(content, i));
    feature.SetField(2, segment_subkind(content, i));
    feature.SetField(3, segment_carried_word(content, i));
    set_address_fields(feature, content, i);
    if (names_from_carried_word) {
      const std::string* name = name_by_carried_word(content, i);
      if (name != nullptr) {
        feature.SetField(name_field, latin1_to_utf8(*name).c_str());
      } else {
        // Null keeps a word that indexes no name apart from an empty name.
        feature.SetFieldNull(name_field);
      }
    }
    gdal_check(layer->CreateFeature(&feature) == OGRERR_NONE,
               "cannot write segment " + std::to_string(i));
  }
}

void write_names(GDALDataset& dataset, const StreetContent& content) {
  // A plain table: no geometry and no coordinate system, so for CSV the common options are enough.
  OGRLayer* layer =
      dataset.CreateLayer("street_names", nullptr, wkbNone, layer_options(dataset, {}).List());
  gdal_check(layer != nullptr, "cannot create the layer street_names");
  add_fields(layer, kNameFields);
  for (std::size_t i = 0; i < content.names.size(); ++i) {
    OGRFeature feature(layer->GetLayerDefn());
    feature.SetField(0, static_cast<int>(i));
    feature.SetField(1, latin1_to_utf8(content.names[i]).c_str());
    gdal_check(layer->CreateFeature(&feature) == OGRERR_NONE,
               "cannot write name " + std::to_string(i));
  }
}
