// The export through GDAL, the whole of the export module: one more output
// of the decoded content. Every GDAL call that can fail is checked; the
// first failure ends the export with GDAL's own reason, and what was
// written of OUT is removed.

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "inspector/display_text.h"
#include "inspector/export_module.h"
#include "inspector/street_export_layers.h"

namespace {

namespace fs = std::filesystem;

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
  gdal_check(dataset != nullptr, "cannot create " + path);
  return dataset;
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
    gdal_check(dataset->CommitTransaction() == OGRERR_NONE, "cannot commit the export");
  }
  // Closing writes what the driver still holds; an error then is a failure
  // too.
  CPLErrorReset();
  dataset.reset();
  names_dataset.reset();
  gdal_check(CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal,
             "cannot finish " + request.output);
}

}  // namespace

bool export_through_gdal(const StreetContent& content, const ExportRequest& request,
                         std::ostream& err) {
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

// The module's entry points (export_module.h), the only symbols it makes
// visible.
extern "C" __attribute__((visibility("default"))) const char* stinfo_export_interface() {
  static const std::string text = export_interface_text();
  return text.c_str();
}

extern "C" __attribute__((visibility("default"))) int stinfo_export_streets(
    const StreetContent* content, const ExportRequest* request, ExportMessageSink sink,
    void* context) {
  std::ostringstream err;
  try {
    if (export_through_gdal(*content, *request, err)) {
      return 1;
    }
  } catch (const std::exception& e) {
    err << "stinfo: " << request->output << ": " << e.what() << '\n';
  } catch (...) {
    err << "stinfo: " << request->output << ": the export failed for an unknown reason\n";
  }
  sink(context, err.str().c_str());
  return 0;
}
