#include "inspector/export/gdal/export_datasets.h"

#include <cpl_error.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/street_export_layers.h"
#include "inspector/export/name_pieces.h"
#include "platform/output_files.h"

namespace {

// What a Shapefile's .cpg says of its .dbf: the texts are Latin-1, as the
// street file's are (the DBF's language byte says so too, for the programs
// that read that instead).
constexpr const char kDbfEncoding[] = "ISO-8859-1";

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
    const std::string file = lexically_normal(*f);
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

void write_datasets(GDALDriver* driver, const DatasetPaths& paths, const StreetContent& content,
                    const LayerChoices& choices) {
  errno = 0;
  Dataset dataset = create(driver, paths.main);
  const bool transaction = dataset->StartTransaction(FALSE) == OGRERR_NONE;
  set_metadata(*dataset, content);
  write_segments(*dataset, content, choices.srs, choices.names_from_carried_word);
  Dataset names_dataset;
  if (paths.names.empty()) {
    write_names(*dataset, content);
  } else {
    names_dataset = create(driver, paths.names);
    set_metadata(*names_dataset, content);
    write_names(*names_dataset, content);
  }
  if (transaction) {
    gdal_check(dataset->CommitTransaction() == OGRERR_NONE, "cannot commit the export");
  }
  close_checked(dataset);
  close_checked(names_dataset);
  // A driver that went on without a word (GeoJSON, CSV) may still have
  // left the errno of a write that failed.
  const int error = errno;
  if (is_write_error(error)) {
    throw ExportFailure("cannot write the file", error);
  }
}

std::vector<std::string> dataset_files(const std::string& driver_name, const DatasetPaths& paths,
                                       const StreetContent& content) {
  const auto segments = static_cast<GIntBig>(segment_total(content));
  const auto names = static_cast<GIntBig>(content.names.size());
  std::vector<std::string> files;
  if (paths.names.empty()) {
    collect_dataset_files(paths.main, driver_name, {segments, names}, files);
  } else {
    collect_dataset_files(paths.main, driver_name, {segments}, files);
    collect_dataset_files(paths.names, driver_name, {names}, files);
  }
  return files;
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
    throw ExportFailure("cannot write " + display_name(last_component(path)), error);
  }
}
