#include "inspector/export/gdal/export_datasets.h"

#include <cpl_error.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/export_failure.h"
#include "inspector/export/name_pieces.h"
#include "platform/common/output_files.h"
#include "platform/common/path_names.h"

namespace stinfo::exports_gdal {

namespace {

// What a Shapefile's .cpg says of its .dbf: the texts are Latin-1, as the
// street file's are (the DBF's language byte says so too, for the programs
// that read that instead).
constexpr const char kDbfEncoding[] = "ISO-8859-1";

constexpr const char* kSegmentsLayer = "segments";
constexpr const char* kNamesLayer = "street_names";

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// Closing writes what the driver still holds; an error then is a failure
// too.
void close_checked(Dataset& dataset) {
  CPLErrorReset();
  dataset.reset();
  gdal_check(CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal,
             "cannot finish the file");
}

const char* metadata_of(GDALDataset& source, const char* item) {
  const char* value = source.GetMetadataItem(item);
  return value != nullptr ? value : "";
}

// ogr2ogr's words for one dataset of the export: the layers named, the
// metadata the export has always carried (the title and the scale as a
// decimal), the system assigned, and a CSV's numbers unquoted with a
// .csvt beside it, so that numbers read back as integers and tags that
// look like numbers stay texts.
CPLStringList translate_words(const std::string& driver_name, GDALDataset& source,
                              const LayerChoices& choices,
                              std::initializer_list<const char*> layers) {
  CPLStringList words;
  words.AddString("-f");
  words.AddString(driver_name.c_str());
  words.AddString("-nomd");
  words.AddString("-mo");
  words.AddString((std::string("TITLE=") + metadata_of(source, "TITLE")).c_str());
  words.AddString("-mo");
  words.AddString((std::string("P1=") + metadata_of(source, "P1")).c_str());
  const bool segments = std::find(layers.begin(), layers.end(), kSegmentsLayer) != layers.end();
  // Only the segments have a geometry, and so a system.
  if (!choices.srs.empty() && segments) {
    words.AddString("-a_srs");
    words.AddString(choices.srs.c_str());
  }
  if (EQUAL(driver_name.c_str(), "CSV")) {
    for (const char* option : {"CREATE_CSVT=YES", "STRING_QUOTING=IF_NEEDED"}) {
      words.AddString("-lco");
      words.AddString(option);
    }
    if (segments) {
      words.AddString("-lco");
      words.AddString("GEOMETRY=AS_WKT");
    }
  }
  for (const char* layer : layers) {
    words.AddString(layer);
  }
  return words;
}

// The first failure GDAL reports during a translation: the cause, where
// the last is only "Terminating translation prematurely".
void CPL_STDCALL keep_first_failure(CPLErr level, CPLErrorNum /*number*/, const char* message) {
  auto* first = static_cast<std::string*>(CPLGetErrorHandlerUserData());
  if ((level == CE_Failure || level == CE_Fatal) && first->empty() && message != nullptr) {
    *first = message;
  }
}

void translate(const std::string& driver_name, const std::string& path, GDALDataset& source,
               const LayerChoices& choices, std::initializer_list<const char*> layers) {
  CPLStringList words = translate_words(driver_name, source, choices, layers);
  GDALVectorTranslateOptions* options = GDALVectorTranslateOptionsNew(words.List(), nullptr);
  gdal_check(options != nullptr, "cannot copy the layers");
  GDALDatasetH from = GDALDataset::ToHandle(&source);
  int usage_error = FALSE;
  std::string first_failure;
  CPLPushErrorHandlerEx(keep_first_failure, &first_failure);
  Dataset copy(GDALDataset::FromHandle(
      GDALVectorTranslate(path.c_str(), nullptr, 1, &from, options, &usage_error)));
  const int error = errno;
  CPLPopErrorHandler();
  GDALVectorTranslateOptionsFree(options);
  if (copy == nullptr) {
    throw ExportFailure("cannot copy the layers", error, first_failure);
  }
  close_checked(copy);
}

void collect_dataset_files(const std::string& path, const std::string& driver_name,
                           const std::vector<GIntBig>& features, std::vector<std::string>& files) {
  const char* const only[] = {driver_name.c_str(), nullptr};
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
    const std::string file = v2to3::platform::lexically_normal_path(*f);
    if (std::find(files.begin(), files.end(), file) == files.end()) {
      files.push_back(file);
    }
  }
  CSLDestroy(list);
}

}  // namespace

bool is_write_error(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

std::vector<GIntBig> layer_records(GDALDataset& source) {
  std::vector<GIntBig> records;
  for (const char* name : {kSegmentsLayer, kNamesLayer}) {
    OGRLayer* layer = source.GetLayerByName(name);
    records.push_back(layer != nullptr ? layer->GetFeatureCount(TRUE) : 0);
  }
  return records;
}

void write_datasets(const std::string& driver_name, const DatasetPaths& paths, GDALDataset& source,
                    const LayerChoices& choices) {
  errno = 0;
  if (paths.names.empty()) {
    translate(driver_name, paths.main, source, choices, {kSegmentsLayer, kNamesLayer});
  } else {
    translate(driver_name, paths.main, source, choices, {kSegmentsLayer});
    translate(driver_name, paths.names, source, choices, {kNamesLayer});
  }
  // A driver that went on without a word (GeoJSON, CSV) may still have
  // left the errno of a write that failed.
  const int error = errno;
  if (is_write_error(error)) {
    throw ExportFailure("cannot write the file", error);
  }
}

std::vector<std::string> dataset_files(const std::string& driver_name, const DatasetPaths& paths,
                                       const std::vector<GIntBig>& records) {
  std::vector<std::string> files;
  if (paths.names.empty()) {
    collect_dataset_files(paths.main, driver_name, records, files);
  } else {
    collect_dataset_files(paths.main, driver_name, {records[0]}, files);
    collect_dataset_files(paths.names, driver_name, {records[1]}, files);
  }
  return files;
}

void write_code_page(const std::string& path) {
  int fd = -1;
  int error = v2to3::platform::create_new_file(path, fd);
  if (error == 0) {
    error = v2to3::platform::write_fully(fd, kDbfEncoding, sizeof kDbfEncoding - 1);
    const int closed = v2to3::platform::close_output(fd);
    error = error != 0 ? error : closed;
  }
  if (error != 0) {
    throw ExportFailure(
        "cannot write " + common::display_name(v2to3::platform::last_component(path)), error);
  }
}

}  // namespace stinfo::exports_gdal
