/*
 * Decides whether a GDAL driver can carry the export before the disk is touched. The driver is
 * first looked up by its capabilities, then the whole export is written into a MemoryFolder and
 * read back. What is left there is what stage_written_files later copies, so the same MemoryFolder
 * has to live through both steps.
 */
#include "inspector/export/gdal/export_driver_probe.h"

#include <cpl_vsi.h>

#include <string>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/export_failure.h"
#include "inspector/export/gdal/export_staged_files.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"

namespace stinfo::exports_gdal {

GDALDriver* file_driver(const std::string& name) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
  if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
      driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr) {
    throw ExportFailure("GDAL has no driver " + exports::quoted(name) +
                        " that creates vector data");
  }
  return driver;
}

void write_in_memory(const exports::ExportPlan& plan, GDALDataset& source,
                     const LayerChoices& choices, const MemoryFolder& memory) {
  // An empty plan.names stays empty here, which makes write_datasets put both layers into
  // paths.main.
  const DatasetPaths paths{memory.file(plan.main), memory.file(plan.names)};
  try {
    write_datasets(plan.driver, paths, source, choices);
    for (const std::string& path : {paths.main, paths.names}) {
      VSIStatBufL stat{};
      if (!path.empty() && VSIStatL(path.c_str(), &stat) == 0 && VSI_ISDIR(stat.st_mode)) {
        throw ExportFailure("it writes a folder, not a file; --export writes files only");
      }
    }
    // Renaming comes first, because the check reopens the datasets by their declared names.
    settle_written_names(plan, memory);
    check_written_files(plan, paths, layer_records(source));
  } catch (const ExportFailure& failure) {
    // The errno is replaced by 0, since it tells of memory and not of the disk.
    throw ExportFailure("the GDAL driver " + exports::quoted(plan.driver) +
                            " is not supported for the export: " + failure.what(),
                        0, failure.gdal_text());
  }
}

}  // namespace stinfo::exports_gdal
