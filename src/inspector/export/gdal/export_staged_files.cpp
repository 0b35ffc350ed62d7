/*
 * Holds the export in a folder of GDAL's memory and copies it from there to the disk. The datasets
 * are written to the paths MemoryFolder gives, then the names are settled, the datasets checked
 * and the files staged, in that order. The check covers the files GDAL lists for the datasets,
 * while staging goes through everything in the folder, so a file GDAL did not list is still
 * refused. Both ask plan.declared which names belong to the export.
 */
#include "inspector/export/gdal/export_staged_files.h"

#include <cpl_vsi.h>

#include <algorithm>
#include <atomic>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/export_failure.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"
#include "platform/common/output_files.h"

namespace stinfo::exports_gdal {

namespace {

std::string driver_words(const exports::ExportPlan& plan) {
  return "the GDAL driver " + exports::quoted(plan.driver);
}

std::string beside_out(const exports::ExportPlan& plan, const std::string& file) {
  return common::display_name(v2to3::platform::folder_prefix(plan.main) +
                              v2to3::platform::last_component(file));
}

void copy_file(const std::string& from, const std::string& to) {
  vsi_l_offset length = 0;
  // With FALSE the bytes still belong to the memory file, so nothing is freed here.
  const GByte* bytes = VSIGetMemFileBuffer(from.c_str(), &length, FALSE);
  int fd = -1;
  int error = v2to3::platform::create_new_file(to, fd);
  if (error == 0) {
    // An empty file has no bytes to write and is just created.
    error =
        length == 0 ? 0 : v2to3::platform::write_fully(fd, bytes, static_cast<std::size_t>(length));
    // Closed even after a failed write, whose error is then the one kept.
    const int closed = v2to3::platform::close_output(fd);
    error = error != 0 ? error : closed;
  }
  if (error != 0) {
    throw ExportFailure("cannot write " + common::display_name(v2to3::platform::last_component(to)),
                        error);
  }
}

std::string next_memory_folder() {
  // The counter gives each folder of this process its own name: stinfo-export-0, then
  // stinfo-export-1.
  static std::atomic<int> made{0};
  return "/vsimem/stinfo-export-" + std::to_string(made++);
}

}  // namespace

MemoryFolder::MemoryFolder() : path_(next_memory_folder()) {
  VSIMkdir(path_.c_str(), 0700);
}

MemoryFolder::~MemoryFolder() {
  VSIRmdirRecursive(path_.c_str());
}

// Only the last component of name is kept: /data/O.shp becomes /vsimem/stinfo-export-0/O.shp.
std::string MemoryFolder::file(const std::string& name) const {
  return name.empty() ? name : path_ + "/" + v2to3::platform::last_component(name);
}

void settle_written_names(const exports::ExportPlan& plan, const MemoryFolder& memory) {
  char** entries = VSIReadDir(memory.path().c_str());
  for (char** e = entries; e != nullptr && *e != nullptr; ++e) {
    const exports::ExportFile* file = plan.declared(*e);
    // A name already equal to the declared one is left alone, as is an undeclared file, which
    // staging refuses.
    if (file != nullptr && v2to3::platform::last_component(file->name) != *e) {
      VSIRename((memory.path() + "/" + *e).c_str(), memory.file(file->name).c_str());
    }
  }
  CSLDestroy(entries);
}

void check_written_files(const exports::ExportPlan& plan, const DatasetPaths& paths,
                         const std::vector<GIntBig>& records) {
  const std::vector<std::string> files = dataset_files(plan.driver, paths, records);
  const auto undeclared = std::find_if(files.begin(), files.end(), [&plan](const std::string& f) {
    return plan.declared(f) == nullptr;
  });
  if (undeclared != files.end()) {
    throw ExportFailure("it also writes " + beside_out(plan, *undeclared) +
                        ", which is not a file of this export");
  }
}

void stage_written_files(const exports::ExportPlan& plan, const MemoryFolder& memory,
                         const std::string& folder) {
  // The names are copied so that GDAL's list can be freed before the loop below, which may throw.
  char** entries = VSIReadDir(memory.path().c_str());
  std::vector<std::string> names;
  for (char** e = entries; e != nullptr && *e != nullptr; ++e) {
    names.emplace_back(*e);
  }
  CSLDestroy(entries);
  for (const std::string& name : names) {
    const std::string from = memory.path() + "/" + name;
    VSIStatBufL stat{};
    if (VSIStatL(from.c_str(), &stat) == 0 && VSI_ISDIR(stat.st_mode)) {
      throw ExportFailure(driver_words(plan) +
                          " writes a folder, not a file; --export writes "
                          "files only");
    }
    const exports::ExportFile* file = plan.declared(name);
    if (file == nullptr) {
      throw ExportFailure(driver_words(plan) + " also wrote " + beside_out(plan, name) +
                          ", which is not a file of this export");
    }
    // The copy takes the declared name, whatever letter case the file has in memory.
    copy_file(from, folder + "/" + v2to3::platform::last_component(file->name));
  }
}

}  // namespace stinfo::exports_gdal
