#include "inspector/export/gdal/street_export_gdal.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "inspector/common/display_text.h"
#include "platform/ascii_case.h"
#include "inspector/publish/output_publication.h"
#include "inspector/export/gdal/street_export_layers.h"
#include "inspector/export/street_export_protocol.h"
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

// A text of the user's or of GDAL's, for the terminal.
std::string quoted(const std::string& text) {
  return "\"" + display_name(text) + "\"";
}

// The driver for an extension, as ogr2ogr users know them.
std::string driver_for(const std::string& output) {
  const std::string ext = ascii_lower(fs::path(output).extension().string());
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
  throw ExportFailure("cannot tell the format from the extension " + quoted(ext) +
                      "; use .gpkg, .geojson, .shp or .csv, or name a GDAL driver with "
                      "--format");
}

GDALDriver* file_driver(const std::string& name) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
  if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
      driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
    throw ExportFailure("GDAL has no driver " + quoted(name) + " that creates vector data");
  }
  if (driver->GetMetadataItem(GDAL_DMD_CONNECTION_PREFIX) != nullptr) {
    throw ExportFailure("the GDAL driver " + quoted(name) +
                        " writes to a connection, not a file; --export writes files only");
  }
  return driver;
}

bool has_many_layers(GDALDriver* driver) {
  const char* many = driver->GetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS);
  return many != nullptr && EQUAL(many, "YES");
}

// A side file's name beside path, its extension in the case the user gave
// path's: a DOS-era O.SHP has the parts O.SHX and O.DBF.
std::string with_extension(const std::string& path, const std::string& extension) {
  const std::string given = fs::path(path).extension().string();
  const bool upper_case =
      given.size() > 1 && given == ascii_upper(given) && given != ascii_lower(given);
  return fs::path(path).replace_extension(upper_case ? ascii_upper(extension) : extension).string();
}

// Every file the export may write: the datasets' own files, and the side
// files that come with them (a Shapefile's parts and .cpg, a CSV's .csvt,
// the .prj of either), OUT first. A .prj is written with a coordinate
// system only, but any .prj beside OUT is read as its system, so it is
// OUT's all the same: it makes the export refuse, and --overwrite
// removes an earlier one.
struct ExportPlan {
  GDALDriver* driver = nullptr;
  std::string driver_name;
  std::string main;
  std::string names;  // the second dataset; empty when OUT holds both layers
  std::vector<std::string> final_names;
  // The same names in the other case, for a Shapefile named in upper case:
  // a reader of O.SHP looks for O.shp, O.shx and O.dbf first, so a file
  // under one of them would be read in place of the export's. They are not
  // this export's files: one that is there makes the export refuse, even
  // with --overwrite, and is never touched.
  std::vector<std::string> shadowed_names;
};

ExportPlan plan_export(const ExportRequest& request) {
  ExportPlan plan;
  plan.driver_name = request.driver.empty() ? driver_for(request.output) : request.driver;
  plan.driver = file_driver(plan.driver_name);
  plan.main = request.output;
  const bool shapefile = EQUAL(plan.driver_name.c_str(), "ESRI Shapefile");
  const bool csv = EQUAL(plan.driver_name.c_str(), "CSV");
  const std::string extension = fs::path(plan.main).extension().string();
  const bool shp_main = shapefile && ascii_lower(extension) == ".shp";
  if (shp_main && extension != ".shp" && extension != ".SHP") {
    // Readers look for the parts as .shp or .SHP only.
    throw ExportFailure("a Shapefile's name ends in .shp or .SHP, not " + quoted(extension));
  }
  if (!has_many_layers(plan.driver)) {
    // OUT's name with "_names" before the extension; a Shapefile's layer
    // without geometry is a table alone, a .dbf.
    const fs::path path(request.output);
    plan.names = (path.parent_path() / (path.stem().string() + "_names" + extension)).string();
    if (shapefile) {
      plan.names = with_extension(plan.names, ".dbf");
    }
  }
  plan.final_names = {plan.main};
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
  if (shp_main && extension == ".SHP") {
    for (const std::string& name : plan.final_names) {
      const fs::path path(name);
      plan.shadowed_names.push_back(
          fs::path(path).replace_extension(ascii_lower(path.extension().string())).string());
    }
    std::sort(plan.shadowed_names.begin(), plan.shadowed_names.end());
    plan.shadowed_names.erase(std::unique(plan.shadowed_names.begin(), plan.shadowed_names.end()),
                              plan.shadowed_names.end());
    std::erase_if(plan.shadowed_names, [&plan](const std::string& name) {
      return std::find(plan.final_names.begin(), plan.final_names.end(), name) !=
             plan.final_names.end();
    });
  }
  return plan;
}

// Refuses the export while a file under a shadowed name is there, unless it
// is the very file of its final name (a file system that ignores case).
void refuse_shadowing_files(const ExportPlan& plan) {
  for (const std::string& name : plan.shadowed_names) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec))) {
      continue;
    }
    const auto own = std::find_if(plan.final_names.begin(), plan.final_names.end(),
                                  [&name](const std::string& final_name) {
                                    return ascii_lower(final_name) == ascii_lower(name);
                                  });
    if (own != plan.final_names.end() && fs::equivalent(name, *own, ec)) {
      continue;
    }
    throw ExportFailure(display_name(fs::path(name).filename().string()) +
                        " beside it would be read in place of the export's own part; rename or "
                        "remove it (--overwrite leaves it alone)");
  }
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

// Where the two datasets of an export are written: the private folder's
// staged paths, or the probe's in-memory folder.
struct DatasetPaths {
  std::string main;
  std::string names;  // empty when the main dataset holds both layers
};

void write_datasets(const ExportPlan& plan, const DatasetPaths& paths, const StreetContent& content,
                    OGRSpatialReference* srs) {
  errno = 0;
  Dataset dataset = create(plan.driver, paths.main);
  const bool transaction = dataset->StartTransaction(FALSE) == OGRERR_NONE;
  set_metadata(*dataset, content);
  write_segments(*dataset, content, srs);
  Dataset names_dataset;
  if (paths.names.empty()) {
    write_names(*dataset, content);
  } else {
    names_dataset = create(plan.driver, paths.names);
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
    throw ExportFailure("cannot write " + display_name(fs::path(path).filename().string()), error);
  }
}

// The files of one dataset as GDAL names them once it is reopened, after
// a check that it holds what was written: its layers and the features of
// each.
void collect_dataset_files(const std::string& path, const ExportPlan& plan,
                           const std::vector<GIntBig>& features, std::vector<std::string>& files) {
  const char* const only[] = {plan.driver_name.c_str(), nullptr};
  const Dataset dataset(GDALDataset::FromHandle(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, only, nullptr, nullptr)));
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

// The files of both datasets, checked as collect_dataset_files does.
std::vector<std::string> dataset_files(const ExportPlan& plan, const DatasetPaths& paths,
                                       const StreetContent& content) {
  const auto segments = static_cast<GIntBig>(segment_total(content));
  const auto names = static_cast<GIntBig>(content.names.size());
  std::vector<std::string> files;
  if (paths.names.empty()) {
    collect_dataset_files(paths.main, plan, {segments, names}, files);
  } else {
    collect_dataset_files(paths.main, plan, {segments}, files);
    collect_dataset_files(paths.names, plan, {names}, files);
  }
  return files;
}

// The final name a file the driver wrote stands for: the declared name
// of its last component, or failing that the first that differs only in
// case (GDAL writes O.shp for O.SHP); null when there is none.
const std::string* declared_name_of(const ExportPlan& plan, const std::string& file) {
  const std::string last = fs::path(file).filename().string();
  const auto same = [&last](const std::string& name) {
    return fs::path(name).filename().string() == last;
  };
  const auto same_but_case = [&last](const std::string& name) {
    return ascii_lower(fs::path(name).filename().string()) == ascii_lower(last);
  };
  auto it = std::find_if(plan.final_names.begin(), plan.final_names.end(), same);
  if (it == plan.final_names.end()) {
    it = std::find_if(plan.final_names.begin(), plan.final_names.end(), same_but_case);
  }
  return it == plan.final_names.end() ? nullptr : &*it;
}

// A file the driver wrote, as the name it would have beside OUT (never
// the private folder's), for a message.
std::string name_beside_out(const ExportPlan& plan, const std::string& file) {
  return display_name((fs::path(plan.main).parent_path() / fs::path(file).filename()).string());
}

// The content cut to its first segment and name (one of each even when
// it has none), enough to see what a driver makes of the two layers.
StreetContent sample_of(const StreetContent& content) {
  StreetContent sample;
  sample.format = content.format;
  sample.title = content.title;
  sample.P1 = content.P1;
  // The first record; with one_at_least, a blank one when there is none.
  const auto first = [](const auto& records, auto& into, bool one_at_least) {
    into.assign(records.begin(), records.begin() + (records.empty() ? 0 : 1));
    if (into.empty() && one_at_least) {
      into.emplace_back();
    }
  };
  if (content.format == StreetFormat::kOldFile) {
    first(content.old_segments, sample.old_segments, true);
    first(content.old_addresses, sample.old_addresses, false);
  } else {
    first(content.new_segments, sample.new_segments, true);
    first(content.new_addresses, sample.new_addresses, false);
  }
  first(content.names, sample.names, true);
  return sample;
}

// The export of a sample, written in memory before anything is written
// beside OUT: a driver whose files cannot hold both layers and every
// record, that writes a folder, or that writes a file this export does
// not declare (and so could neither check nor publish) is refused here,
// while the user's folder is untouched.
void probe_driver(const ExportPlan& plan, const StreetContent& content, OGRSpatialReference* srs) {
  const std::string folder = "/vsimem/stinfo-export-probe";
  const auto in_memory = [&folder](const std::string& name) {
    return name.empty() ? name : folder + "/" + fs::path(name).filename().string();
  };
  const DatasetPaths paths{in_memory(plan.main), in_memory(plan.names)};
  const std::string unsupported =
      "the GDAL driver " + quoted(plan.driver_name) + " is not supported for the export: ";
  const StreetContent sample = sample_of(content);
  std::string fault;
  std::string gdal_text;
  try {
    VSIMkdir(folder.c_str(), 0700);
    write_datasets(plan, paths, sample, srs);
    for (const std::string& path : {paths.main, paths.names}) {
      VSIStatBufL stat{};
      if (!path.empty() && VSIStatL(path.c_str(), &stat) == 0 && VSI_ISDIR(stat.st_mode)) {
        throw ExportFailure("it writes a folder, not a file; --export writes files only");
      }
    }
    // Named as the real export's staged files will be (settle_staged_files).
    char** entries = VSIReadDir(folder.c_str());
    for (char** e = entries; e != nullptr && *e != nullptr; ++e) {
      const std::string* name = declared_name_of(plan, *e);
      if (name != nullptr && fs::path(*name).filename() != *e) {
        VSIRename((folder + "/" + *e).c_str(), in_memory(*name).c_str());
      }
    }
    CSLDestroy(entries);
    for (const std::string& file : dataset_files(plan, paths, sample)) {
      if (declared_name_of(plan, file) == nullptr) {
        throw ExportFailure("it also writes " + name_beside_out(plan, file) +
                            ", which is not a file of this export");
      }
    }
  } catch (const ExportFailure& failure) {
    fault = failure.what();
    gdal_text = failure.gdal_text();
  }
  VSIRmdirRecursive(folder.c_str());
  if (!fault.empty()) {
    throw ExportFailure(unsupported + fault, 0, gdal_text);
  }
}

// Every staged file of the export, OUT first: those the reopened datasets
// name, then the side files the export added.
std::vector<std::string> staged_files(const ExportPlan& plan, const OutputPublication& publication,
                                      const StreetContent& content) {
  std::vector<std::string> files =
      dataset_files(plan,
                    {publication.staged_path(plan.main),
                     plan.names.empty() ? std::string() : publication.staged_path(plan.names)},
                    content);
  for (const std::string& file : files) {
    if (declared_name_of(plan, file) == nullptr) {
      throw ExportFailure("the GDAL driver " + quoted(plan.driver_name) + " also wrote " +
                          name_beside_out(plan, file) + ", which is not a file of this export");
    }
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

// What the driver left in the private folder, made to match the declared
// names: a folder it made (inside the private folder, so nobody else's)
// is removed and ends the export; a file whose name differs from a
// declared one only in case is given the declared name.
void settle_staged_files(const ExportPlan& plan, const OutputPublication& publication) {
  std::vector<fs::path> folders;
  std::vector<std::pair<fs::path, fs::path>> renames;
  std::error_code ec;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(publication.private_folder(), ec)) {
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      folders.push_back(entry.path());
      continue;
    }
    const std::string* name = declared_name_of(plan, entry.path().string());
    if (name != nullptr && fs::path(*name).filename() != entry.path().filename()) {
      renames.emplace_back(entry.path(), publication.staged_path(*name));
    }
  }
  for (const fs::path& folder : folders) {
    fs::remove_all(folder, ec);
  }
  if (!folders.empty()) {
    throw ExportFailure("the GDAL driver " + quoted(plan.driver_name) +
                        " writes a folder, not a file; --export writes files only");
  }
  for (const auto& [from, to] : renames) {
    fs::rename(from, to, ec);
    if (ec) {
      throw ExportFailure("cannot name " + display_name(to.filename().string()), ec.value());
    }
  }
}

void run_export(const ExportPlan& plan, const OutputPublication& publication,
                const StreetContent& content, OGRSpatialReference* srs) {
  write_datasets(plan,
                 {publication.staged_path(plan.main),
                  plan.names.empty() ? std::string() : publication.staged_path(plan.names)},
                 content, srs);
  settle_staged_files(plan, publication);
  for (const std::string& name : plan.final_names) {
    if (ascii_lower(fs::path(name).extension().string()) == ".cpg") {
      write_code_page(publication.staged_path(name));
    }
  }
}

// SQLite's words (sqlite3_errstr) for a write that found no room; a
// GeoPackage that failed so has often given the room back by the time
// it is seen, rolling its journal back.
constexpr const char kSqliteFull[] = "database or disk is full";

// Why the writing failed, when GDAL's own words do not say (SQLite's
// "disk I/O error"): a file of the private folder could not grow to the
// size of the largest staged file and a little more (the file size
// limit), or the file system has next to no room left, or SQLite said it
// had none. 0 when none of these.
int unreported_write_error(const std::string& folder, const std::string& gdal_text) {
  constexpr std::uintmax_t kMargin = 1 << 16;
  std::error_code ec;
  std::uintmax_t largest = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file(ec)) {
      largest = std::max(largest, entry.file_size(ec));
    }
  }
  const std::string trial = folder + "/size-limit-trial";
  int fd = -1;
  if (create_new_file(trial, fd) == 0) {
    (void)sync_and_close(fd);
    fs::resize_file(trial, largest + kMargin, ec);
    const bool limited = ec.value() == EFBIG;
    fs::remove(trial, ec);
    if (limited) {
      return EFBIG;
    }
  }
  const fs::space_info space = fs::space(folder, ec);
  const bool full =
      (!ec && space.available < kMargin) || gdal_text.find(kSqliteFull) != std::string::npos;
  return full ? ENOSPC : 0;
}

}  // namespace

bool export_through_gdal(const StreetContent& content, const ExportRequest& request,
                         const std::vector<FileIdentity>& inputs, std::ostream& err) {
  arm_output_signals();
  GDALAllRegister();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  const std::string prefix = "stinfo: " + display_name(request.output) + ": ";
  std::unique_ptr<OutputPublication> publication;
  try {
    const ExportPlan plan = plan_export(request);
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (!request.srs.empty() && srs.SetFromUserInput(request.srs.c_str()) != OGRERR_NONE) {
      throw ExportFailure("--srs " + quoted(request.srs) + " is no coordinate system GDAL reads");
    }
    const bool gpkg = EQUAL(plan.driver_name.c_str(), "GPKG");
    if (request.srs.empty() && gpkg) {
      srs.SetLocalCS(kUndefinedCartesian);
    }
    const bool with_srs = !request.srs.empty() || gpkg;
    probe_driver(plan, content, with_srs ? &srs : nullptr);
    refuse_shadowing_files(plan);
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
    int error = failure.error();
    if (publication != nullptr && !is_write_error(error) && error != EIO && error != EROFS) {
      error = unreported_write_error(publication->private_folder(), failure.gdal_text());
      error = error != 0 ? error : failure.error();
    }
    if (publication == nullptr) {
      err << prefix << failure.what() << '\n';
    } else if (is_write_error(error) || error == EIO || error == EROFS) {
      publication->report_failure(request.output, error);
    } else {
      err << prefix << "cannot write the export: " << failure.what() << '\n';
    }
    if (!failure.gdal_text().empty()) {
      err << "stinfo: GDAL says: " << display_name(failure.gdal_text()) << '\n';
    }
    CPLPopErrorHandler();
    return false;
  }
}
