#include "inspector/export/gdal/export_driver_probe.h"

#include <cpl_vsi.h>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/street_export_layers.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"

namespace {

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

// What a name of the export would be beside OUT (never the probe's
// folder), for a message.
std::string name_beside_out(const ExportPlan& plan, const std::string& file) {
  return display_name(folder_prefix(plan.main) + last_component(file));
}

}  // namespace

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

void probe_driver(const ExportPlan& plan, GDALDriver* driver, const StreetContent& content,
                  const LayerChoices& choices) {
  const std::string folder = "/vsimem/stinfo-export-probe";
  const auto in_memory = [&folder](const std::string& name) {
    return name.empty() ? name : folder + "/" + last_component(name);
  };
  const DatasetPaths paths{in_memory(plan.main), in_memory(plan.names)};
  const std::string unsupported =
      "the GDAL driver " + quoted(plan.driver) + " is not supported for the export: ";
  const StreetContent sample = sample_of(content);
  std::string fault;
  std::string gdal_text;
  try {
    VSIMkdir(folder.c_str(), 0700);
    write_datasets(driver, paths, sample, choices);
    for (const std::string& path : {paths.main, paths.names}) {
      VSIStatBufL stat{};
      if (!path.empty() && VSIStatL(path.c_str(), &stat) == 0 && VSI_ISDIR(stat.st_mode)) {
        throw ExportFailure("it writes a folder, not a file; --export writes files only");
      }
    }
    // Named as the real export's staged files will be (settle_staged_files).
    char** entries = VSIReadDir(folder.c_str());
    for (char** e = entries; e != nullptr && *e != nullptr; ++e) {
      const ExportFile* file = plan.declared(*e);
      if (file != nullptr && last_component(file->name) != *e) {
        VSIRename((folder + "/" + *e).c_str(), in_memory(file->name).c_str());
      }
    }
    CSLDestroy(entries);
    for (const std::string& file : dataset_files(plan.driver, paths, sample)) {
      if (plan.declared(file) == nullptr) {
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
