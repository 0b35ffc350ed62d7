#include "inspector/driver/street_file_driver.h"

#include <cpl_error.h>
#include <cpl_string.h>

#include <memory>
#include <span>
#include <string_view>

#include "inspector/driver/ogr_streetfile_compat.h"
#include "inspector/driver/street_driver_metadata.h"
#include "inspector/driver/street_identify.h"
#include "inspector/driver/street_read_dataset.h"
#include "inspector/driver/street_write_dataset.h"

namespace {

StreetFileKind kind_of(GDALOpenInfo* info) {
  if (info->fpL == nullptr || info->nHeaderBytes <= 0 || info->pabyHeader == nullptr) {
    return StreetFileKind::kNone;
  }
  // The loaders read files on disk only: a street file inside GDAL's own
  // file systems (/vsizip/, /vsimem/, ...) is left to no driver rather
  // than claimed and then not found.
  if (std::string_view(info->pszFilename).starts_with("/vsi")) {
    return StreetFileKind::kNone;
  }
  return identify_street_bytes(std::span<const unsigned char>(
      info->pabyHeader, static_cast<std::size_t>(info->nHeaderBytes)));
}

int identify(GDALOpenInfo* info) {
  return kind_of(info) == StreetFileKind::kNone ? FALSE : TRUE;
}

GDALDataset* open(GDALOpenInfo* info) {
  const StreetFileKind kind = kind_of(info);
  if (kind == StreetFileKind::kNone) {
    return nullptr;
  }
  if (info->eAccess == GA_Update) {
    CPLError(CE_Failure, CPLE_NotSupported,
             "%s: a street file is not opened for update; write a new set with "
             "ogr2ogr -f StreetFile, and -dsco OVERWRITE=YES to replace one",
             info->pszFilename);
    return nullptr;
  }
  const bool carried =
      CPLTestBool(CSLFetchNameValueDef(info->papszOpenOptions, kCarriedNamesOption, "NO"));
  auto input = std::make_unique<OpenedInput>(info->pszFilename, kind == StreetFileKind::kOldFile
                                                                    ? InputKind::kOldFile
                                                                    : InputKind::kNewSet);
  LoadedInput loaded = input->load();
  GDALDataset* dataset = street_dataset_from(std::move(loaded), std::move(input), carried);
  if (dataset != nullptr) {
    dataset->SetDescription(info->pszFilename);
  }
  return dataset;
}

GDALDataset* create(const char* name, int /*x*/, int /*y*/, int /*bands*/, GDALDataType /*type*/,
                    StreetCreateOptions options) {
  return create_street_set(name, options);
}

// GDAL deletes an output before creating it anew (and so does a user's
// gdalmanage delete); a set is never removed that way. Create replaces
// one only when told to (OVERWRITE=YES), through its commit.
CPLErr delete_nothing(const char* name) {
  CPLDebug(kStreetDriverName, "%s: a street set is never deleted through GDAL", name);
  return CE_None;
}

}  // namespace

GDALDataset* open_street_descriptors(StreetFormat format, const std::string& name,
                                     const std::array<OpenedFile, 3>& files, bool carried_names) {
  LoadedInput loaded =
      format == StreetFormat::kOldFile ? load_old_file_from(files[0]) : load_set_from(name, files);
  return street_dataset_from(std::move(loaded), nullptr, carried_names);
}

extern "C" void RegisterOGRStreetFile() {  // NOLINT(readability-identifier-naming)
  if (!GDAL_CHECK_VERSION(kStreetDriverName)) {
    return;
  }
  if (GDALGetDriverByName(kStreetDriverName) != nullptr) {
    return;
  }
  auto* driver = new GDALDriver();
  driver->SetDescription(kStreetDriverName);
  describe_street_driver(*driver);
  driver->pfnIdentify = identify;
  driver->pfnOpen = open;
  driver->pfnCreate = create;
  driver->pfnDelete = delete_nothing;
  GetGDALDriverManager()->RegisterDriver(driver);
}
