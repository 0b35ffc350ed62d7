#include "inspector/export/gdal/export_staged_files.h"

#include <utility>
#include <vector>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/street_export_layers.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"
#include "platform/folder_entries.h"
#include "platform/output_files.h"

namespace {

std::string driver_words(const ExportPlan& plan) {
  return "the GDAL driver " + quoted(plan.driver);
}

}  // namespace

void settle_staged_files(const ExportPlan& plan, const std::string& folder) {
  std::vector<FolderEntry> entries;
  const int error = list_folder(folder, entries);
  if (error != 0) {
    throw ExportFailure("cannot read what was written", error);
  }
  bool made_folder = false;
  std::vector<std::pair<std::string, std::string>> renames;
  for (const FolderEntry& entry : entries) {
    const std::string path = folder + "/" + entry.name;
    if (entry.kind == FileKind::kFolder && !entry.is_link) {
      (void)remove_folder_tree(path);
      made_folder = true;
      continue;
    }
    const ExportFile* file = plan.declared(entry.name);
    if (file != nullptr && last_component(file->name) != entry.name) {
      renames.emplace_back(path, folder + "/" + last_component(file->name));
    }
  }
  if (made_folder) {
    throw ExportFailure(driver_words(plan) +
                        " writes a folder, not a file; --export writes "
                        "files only");
  }
  for (const auto& [from, to] : renames) {
    const int renamed = rename_replacing(from, to);
    if (renamed != 0) {
      throw ExportFailure("cannot name " + display_name(last_component(to)), renamed);
    }
  }
}

void check_staged_files(const ExportPlan& plan, const DatasetPaths& paths,
                        const StreetContent& content) {
  for (const std::string& file : dataset_files(plan.driver, paths, content)) {
    if (plan.declared(file) == nullptr) {
      throw ExportFailure(driver_words(plan) + " also wrote " +
                          display_name(folder_prefix(plan.main) + last_component(file)) +
                          ", which is not a file of this export");
    }
  }
}
