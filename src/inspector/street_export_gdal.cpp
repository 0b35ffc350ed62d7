// The export through GDAL: one more output of the decoded content. Every
// GDAL call that can fail is checked; the first failure ends the export
// with GDAL's own reason, and what was written of OUT is removed.

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "inspector/display_text.h"
#include "inspector/street_export.h"

namespace {

namespace fs = std::filesystem;

// A failed step, with the reason to report.
struct ExportFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string gdal_reason(const std::string& fallback) {
  const char* message = CPLGetLastErrorMsg();
  return message != nullptr && *message != '\0' ? std::string(message) : fallback;
}

void check(bool ok, const std::string& what) {
  if (!ok) {
    throw ExportFailure(gdal_reason(what));
  }
}

// The driver for an extension, as ogr2ogr users know them.
std::string driver_for(const std::string& output) {
  std::string ext = fs::path(output).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".gpkg") {
    return "GPKG";
  }
  if (ext == ".geojson" || ext == ".json") {
    return "GeoJSON";
  }
  if (ext == ".shp") {
    return "ESRI Shapefile";
  }
  if (ext == ".csv") {
    return "CSV";
  }
  throw ExportFailure("cannot tell the format from the extension \"" + ext +
                      "\"; use .gpkg, .geojson, .shp or .csv, or name a GDAL driver with "
                      "--format");
}

// OUT's name with "_names" before the extension.
std::string names_path(const std::string& output) {
  const fs::path path(output);
  return (path.parent_path() / (path.stem().string() + "_names" + path.extension().string()))
      .string();
}

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset create(GDALDriver* driver, const std::string& path) {
  Dataset dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  check(dataset != nullptr, "cannot create " + path);
  return dataset;
}

void add_field(OGRLayer* layer, const char* name, OGRFieldType type, int width = 0) {
  OGRFieldDefn field(name, type);
  field.SetWidth(width);
  check(layer->CreateField(&field) == OGRERR_NONE, std::string("cannot add the field ") + name);
}

void define_segment_fields(OGRLayer* layer, StreetFormat format) {
  for (const char* name : {"segment", "kind", "subkind", "carried_word"}) {
    add_field(layer, name, OFTInteger);
  }
  if (format == StreetFormat::kOldFile) {
    add_field(layer, "first", OFTInteger);
    add_field(layer, "second", OFTInteger);
    add_field(layer, "tag1", OFTString, 2);
    add_field(layer, "tag2", OFTString, 2);
    add_field(layer, "tag3", OFTString, 5);
    return;
  }
  for (const char* name : {"left_from", "left_to", "right_from", "right_to"}) {
    add_field(layer, name, OFTInteger);
  }
  add_field(layer, "left_tag1", OFTString, 2);
  add_field(layer, "right_tag1", OFTString, 2);
  add_field(layer, "left_tag3", OFTString, 5);
  add_field(layer, "right_tag3", OFTString, 5);
}

// Fields by position, in the order define_segment_fields made them, so a
// driver that shortens the names (Shapefile: ten characters) still takes
// each value.
void set_address_fields(OGRFeature& feature, const StreetContent& content, std::size_t i) {
  const int first = 4;
  if (content.format == StreetFormat::kOldFile) {
    if (i >= content.old_addresses.size()) {
      for (int f = first; f < first + 5; ++f) {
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

void write_segments(GDALDataset& dataset, const StreetContent& content, OGRSpatialReference* srs) {
  // CSV keeps a geometry only when asked to, as a WKT column.
  const char* const csv_options[] = {"GEOMETRY=AS_WKT", nullptr};
  const bool csv = EQUAL(dataset.GetDriver()->GetDescription(), "CSV");
  OGRLayer* layer = dataset.CreateLayer("segments", srs, wkbLineString,
                                        csv ? const_cast<char**>(csv_options) : nullptr);
  check(layer != nullptr, "cannot create the layer segments");
  define_segment_fields(layer, content.format);
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    OGRFeature feature(layer->GetLayerDefn());
    const SegmentEnds e = segment_ends(content, i);
    OGRLineString line;
    line.addPoint(e.x1, e.y1);
    line.addPoint(e.x2, e.y2);
    feature.SetGeometry(&line);
    feature.SetField(0, static_cast<int>(i));
    feature.SetField(1, segment_kind(content, i));
    feature.SetField(2, segment_subkind(content, i));
    feature.SetField(3, segment_carried_word(content, i));
    set_address_fields(feature, content, i);
    check(layer->CreateFeature(&feature) == OGRERR_NONE,
          "cannot write segment " + std::to_string(i));
  }
}

// A GeoPackage layer made without a coordinate system points at the
// undefined geographic one (srs_id 0); map units of a street file are
// Cartesian, so the layer is pointed at the undefined Cartesian one (-1),
// which every GeoPackage holds.
void mark_undefined_cartesian(GDALDataset& dataset, const char* layer) {
  for (const char* table : {"gpkg_geometry_columns", "gpkg_contents"}) {
    const std::string sql =
        std::string("UPDATE ") + table + " SET srs_id = -1 WHERE table_name = '" + layer + "'";
    CPLErrorReset();
    OGRLayer* result = dataset.ExecuteSQL(sql.c_str(), nullptr, nullptr);
    if (result != nullptr) {
      dataset.ReleaseResultSet(result);
    }
    check(CPLGetLastErrorType() != CE_Failure, "cannot set the undefined Cartesian system");
  }
}

void write_names(GDALDataset& dataset, const StreetContent& content) {
  OGRLayer* layer = dataset.CreateLayer("street_names", nullptr, wkbNone, nullptr);
  check(layer != nullptr, "cannot create the layer street_names");
  add_field(layer, "name_index", OFTInteger);
  add_field(layer, "name", OFTString, 29);
  for (std::size_t i = 0; i < content.names.size(); ++i) {
    OGRFeature feature(layer->GetLayerDefn());
    feature.SetField(0, static_cast<int>(i));
    feature.SetField(1, latin1_to_utf8(content.names[i]).c_str());
    check(layer->CreateFeature(&feature) == OGRERR_NONE, "cannot write name " + std::to_string(i));
  }
}

void set_metadata(GDALDataset& dataset, const StreetContent& content) {
  dataset.SetMetadataItem("TITLE", latin1_to_utf8(content.title).c_str());
  dataset.SetMetadataItem("P1", content.P1 ? real_text(*content.P1).c_str() : "");
}

// Removes what an export wrote at path, side files included.
void remove_output(GDALDriver* driver, const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec) && driver->Delete(path.c_str()) != CE_None) {
    fs::remove(path, ec);
  }
  // A layer without geometry is only a table; a Shapefile writes it as .dbf.
  const std::string table = fs::path(path).replace_extension(".dbf").string();
  if (table != path && !fs::exists(fs::path(path).replace_extension(".shp"), ec)) {
    fs::remove(table, ec);
  }
}

bool has_many_layers(GDALDriver* driver) {
  const char* many = driver->GetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS);
  return many != nullptr && EQUAL(many, "YES");
}

void run_export(GDALDriver* driver, const StreetContent& content, const ExportRequest& request,
                OGRSpatialReference* srs, const std::string& names_file) {
  Dataset dataset = create(driver, request.output);
  const bool transaction = dataset->StartTransaction(FALSE) == OGRERR_NONE;
  set_metadata(*dataset, content);
  write_segments(*dataset, content, srs);
  if (srs == nullptr && EQUAL(driver->GetDescription(), "GPKG")) {
    mark_undefined_cartesian(*dataset, "segments");
  }
  Dataset names_dataset;
  if (names_file.empty()) {
    write_names(*dataset, content);
  } else {
    names_dataset = create(driver, names_file);
    set_metadata(*names_dataset, content);
    write_names(*names_dataset, content);
  }
  if (transaction) {
    check(dataset->CommitTransaction() == OGRERR_NONE, "cannot commit the export");
  }
  // Closing writes what the driver still holds; an error then is a failure
  // too.
  CPLErrorReset();
  dataset.reset();
  names_dataset.reset();
  check(CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal,
        "cannot finish " + request.output);
}

}  // namespace

bool export_available() {
  return true;
}

bool export_streets(const StreetContent& content, const ExportRequest& request, std::ostream& err) {
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  GDALDriver* driver = nullptr;
  std::string names_file;
  bool written = false;
  try {
    const std::string name = request.driver.empty() ? driver_for(request.output) : request.driver;
    driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
    if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
        driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
      throw ExportFailure("GDAL has no driver \"" + name + "\" that creates vector data");
    }
    names_file = has_many_layers(driver) ? "" : names_path(request.output);
    for (const std::string& path : {request.output, names_file}) {
      std::error_code ec;
      if (!path.empty() && fs::exists(path, ec)) {
        if (!request.overwrite) {
          throw ExportFailure(path + " exists; give --overwrite to replace it");
        }
        remove_output(driver, path);
      }
    }
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (!request.srs.empty() && srs.SetFromUserInput(request.srs.c_str()) != OGRERR_NONE) {
      throw ExportFailure("--srs \"" + request.srs + "\" is no coordinate system GDAL reads");
    }
    written = true;  // from here on, a failure leaves files to remove
    run_export(driver, content, request, request.srs.empty() ? nullptr : &srs, names_file);
    CPLPopErrorHandler();
    return true;
  } catch (const ExportFailure& failure) {
    if (written) {
      remove_output(driver, request.output);
      if (!names_file.empty()) {
        remove_output(driver, names_file);
      }
    }
    CPLPopErrorHandler();
    err << "stinfo: " << request.output << ": " << failure.what() << '\n';
    return false;
  }
}
