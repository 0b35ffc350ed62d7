#include "inspector/street_export_gdal.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "inspector/display_text.h"
#include "inspector/output_publication.h"
#include "inspector/street_export_layers.h"
#include "inspector/street_export_protocol.h"
#include "platform/output_files.h"

namespace {

namespace fs = std::filesystem;

// What a Shapefile's .cpg says of its .dbf: the texts are Latin-1, as the
// street file's are (the DBF's language byte says so too, for the programs
// that read that instead).
constexpr const char kDbfEncoding[] = "ISO-8859-1";
// The name GDAL gives the undefined Cartesian system of a GeoPackage
// (srs_id -1), which map units without a coordinate system are.
constexpr const char kUndefinedCartesian[] = "Undefined Cartesian SRS";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The driver for an extension, as ogr2ogr users know them.
std::string driver_for(const std::string& output) {
  const std::string ext = lower(fs::path(output).extension().string());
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

GDALDriver* file_driver(const std::string& name) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
  if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
      driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
    throw ExportFailure("GDAL has no driver \"" + name + "\" that creates vector data");
  }
  if (driver->GetMetadataItem(GDAL_DMD_CONNECTION_PREFIX) != nullptr) {
    throw ExportFailure("the GDAL driver \"" + name +
                        "\" writes to a connection, not a file; --export writes files only");
  }
  return driver;
}

bool has_many_layers(GDALDriver* driver) {
  const char* many = driver->GetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS);
  return many != nullptr && EQUAL(many, "YES");
}

std::string with_extension(const std::string& path, const char* extension) {
  return fs::path(path).replace_extension(extension).string();
}

// Every file the export may write: the datasets' own files, and the side
// files that come with them (a Shapefile's parts and .cpg, a CSV's .csvt
// and .prj), OUT first.
struct ExportPlan {
  GDALDriver* driver = nullptr;
  std::string driver_name;
  std::string main;
  std::string names;  // the second dataset; empty when OUT holds both layers
  std::vector<std::string> final_names;
};

ExportPlan plan_export(const ExportRequest& request) {
  ExportPlan plan;
  plan.driver_name = request.driver.empty() ? driver_for(request.output) : request.driver;
  plan.driver = file_driver(plan.driver_name);
  plan.main = request.output;
  const bool shapefile = EQUAL(plan.driver_name.c_str(), "ESRI Shapefile");
  const bool csv = EQUAL(plan.driver_name.c_str(), "CSV");
  if (!has_many_layers(plan.driver)) {
    // OUT's name with "_names" before the extension; a Shapefile's layer
    // without geometry is a table alone, a .dbf.
    const fs::path path(request.output);
    const std::string extension = shapefile ? ".dbf" : path.extension().string();
    plan.names = (path.parent_path() / (path.stem().string() + "_names" + extension)).string();
  }
  plan.final_names = {plan.main};
  const bool shp_main = shapefile && lower(fs::path(plan.main).extension().string()) == ".shp";
  if (shp_main) {
    for (const char* part : {".shx", ".dbf", ".prj", ".cpg"}) {
      plan.final_names.push_back(with_extension(plan.main, part));
    }
  }
  if (csv) {
    plan.final_names.push_back(with_extension(plan.main, ".csvt"));
    plan.final_names.push_back(with_extension(plan.main, ".prj"));
  }
  if (!plan.names.empty()) {
    plan.final_names.push_back(plan.names);
    if (shp_main) {
      plan.final_names.push_back(with_extension(plan.names, ".cpg"));
    }
    if (csv) {
      plan.final_names.push_back(with_extension(plan.names, ".csvt"));
    }
  }
  return plan;
}

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

Dataset create(GDALDriver* driver, const std::string& path) {
  Dataset dataset(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  gdal_check(dataset != nullptr, "cannot create the file");
  return dataset;
}

void set_metadata(GDALDataset& dataset, const StreetContent& content) {
  dataset.SetMetadataItem("TITLE", latin1_to_utf8(content.title).c_str());
  dataset.SetMetadataItem("P1", content.P1 ? real_text(*content.P1).c_str() : "");
}

// Closing writes what the driver still holds; an error then is a failure
// too.
void close_checked(Dataset& dataset) {
  CPLErrorReset();
  dataset.reset();
  gdal_check(CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal,
             "cannot finish the file");
}

// Whether errno holds a failed write: only a write sets these, so one
// left by a driver that went on without a word (GeoJSON, CSV) still says
// why the file is not whole.
bool is_write_error(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

void write_datasets(const ExportPlan& plan, const OutputPublication& publication,
                    const StreetContent& content, OGRSpatialReference* srs) {
  errno = 0;
  Dataset dataset = create(plan.driver, publication.staged_path(plan.main));
  const bool transaction = dataset->StartTransaction(FALSE) == OGRERR_NONE;
  set_metadata(*dataset, content);
  write_segments(*dataset, content, srs);
  Dataset names_dataset;
  if (plan.names.empty()) {
    write_names(*dataset, content);
  } else {
    names_dataset = create(plan.driver, publication.staged_path(plan.names));
    set_metadata(*names_dataset, content);
    write_names(*names_dataset, content);
  }
  if (transaction) {
    gdal_check(dataset->CommitTransaction() == OGRERR_NONE, "cannot commit the export");
  }
  close_checked(dataset);
  close_checked(names_dataset);
  const int error = errno;
  if (is_write_error(error)) {
    throw ExportFailure("cannot write the file", error);
  }
}

void write_code_page(const std::string& path) {
  int fd = -1;
  int error = create_new_file(path, fd);
  if (error == 0) {
    error = write_fully(fd, kDbfEncoding, sizeof kDbfEncoding - 1);
    const int closed = sync_and_close(fd);
    error = error != 0 ? error : closed;
  }
  if (error != 0) {
    throw ExportFailure("cannot write " + fs::path(path).filename().string(), error);
  }
}

// The staged files of one dataset as GDAL names them once it is reopened,
// after a check that it holds what was written: its layers and the
// features of each.
void collect_dataset_files(const std::string& staged, const ExportPlan& plan,
                           const std::vector<GIntBig>& features, std::vector<std::string>& files) {
  const char* const only[] = {plan.driver_name.c_str(), nullptr};
  const Dataset dataset(GDALDataset::FromHandle(
      GDALOpenEx(staged.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, only, nullptr, nullptr)));
  gdal_check(dataset != nullptr, "what was written cannot be read back");
  gdal_check(dataset->GetLayerCount() == static_cast<int>(features.size()),
             "what was written does not hold its layers");
  for (std::size_t i = 0; i < features.size(); ++i) {
    OGRLayer* layer = dataset->GetLayer(static_cast<int>(i));
    gdal_check(layer != nullptr && layer->GetFeatureCount(TRUE) == features[i],
               "what was written does not hold every record");
  }
  char** list = dataset->GetFileList();
  for (char** f = list; f != nullptr && *f != nullptr; ++f) {
    const std::string file = fs::path(*f).lexically_normal().string();
    if (std::find(files.begin(), files.end(), file) == files.end()) {
      files.push_back(file);
    }
  }
  CSLDestroy(list);
}

// Every staged file of the export, OUT first: those the reopened datasets
// name, then the side files the export added.
std::vector<std::string> staged_files(const ExportPlan& plan, const OutputPublication& publication,
                                      const StreetContent& content) {
  const auto segments = static_cast<GIntBig>(segment_total(content));
  const auto names = static_cast<GIntBig>(content.names.size());
  std::vector<std::string> files;
  if (plan.names.empty()) {
    collect_dataset_files(publication.staged_path(plan.main), plan, {segments, names}, files);
  } else {
    collect_dataset_files(publication.staged_path(plan.main), plan, {segments}, files);
    collect_dataset_files(publication.staged_path(plan.names), plan, {names}, files);
  }
  for (const std::string& name : plan.final_names) {
    const std::string staged = fs::path(publication.staged_path(name)).lexically_normal().string();
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(staged, ec)) &&
        std::find(files.begin(), files.end(), staged) == files.end()) {
      files.push_back(staged);
    }
  }
  return files;
}

void run_export(const ExportPlan& plan, const OutputPublication& publication,
                const StreetContent& content, OGRSpatialReference* srs) {
  write_datasets(plan, publication, content, srs);
  std::error_code ec;
  const std::string staged = publication.staged_path(plan.main);
  if (fs::is_directory(fs::symlink_status(staged, ec))) {
    // Inside the private folder, so nobody else's.
    fs::remove_all(staged, ec);
    throw ExportFailure("the GDAL driver \"" + plan.driver_name +
                        "\" writes a folder, not a file; --export writes files only");
  }
  for (const std::string& name : plan.final_names) {
    if (lower(fs::path(name).extension().string()) == ".cpg") {
      write_code_page(publication.staged_path(name));
    }
  }
}

}  // namespace

bool export_through_gdal(const StreetContent& content, const ExportRequest& request,
                         const std::vector<FileIdentity>& inputs, std::ostream& err) {
  arm_output_signals();
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  const std::string prefix = "stinfo: " + request.output + ": ";
  std::unique_ptr<OutputPublication> publication;
  try {
    const ExportPlan plan = plan_export(request);
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (!request.srs.empty() && srs.SetFromUserInput(request.srs.c_str()) != OGRERR_NONE) {
      throw ExportFailure("--srs \"" + request.srs + "\" is no coordinate system GDAL reads");
    }
    const bool gpkg = EQUAL(plan.driver_name.c_str(), "GPKG");
    if (request.srs.empty() && gpkg) {
      srs.SetLocalCS(kUndefinedCartesian);
    }
    const bool with_srs = !request.srs.empty() || gpkg;
    publication = std::make_unique<OutputPublication>(
        OutputRules{"the export", request.overwrite, inputs}, err);
    if (!publication->begin(plan.final_names)) {
      CPLPopErrorHandler();
      return false;
    }
    run_export(plan, *publication, content, with_srs ? &srs : nullptr);
    const bool published = publication->publish(staged_files(plan, *publication, content));
    CPLPopErrorHandler();
    return published;
  } catch (const ExportFailure& failure) {
    if (publication == nullptr) {
      err << prefix << failure.what() << '\n';
    } else if (is_write_error(failure.error()) || failure.error() == EIO ||
               failure.error() == EROFS) {
      publication->report_failure(request.output, failure.error());
    } else {
      err << prefix << "cannot write the export: " << failure.what() << '\n';
    }
    if (!failure.gdal_text().empty()) {
      err << "stinfo: GDAL says: " << failure.gdal_text() << '\n';
    }
    CPLPopErrorHandler();
    return false;
  }
}
