#pragma once

// The export's files, written by GDAL in memory, made the staged files of
// the private folder under the declared names: each copied by the
// helper's own checked writes (so that a full disk, a quota or the file
// size limit is told by its errno), synced and closed.

#include <gdal_priv.h>

#include <string>
#include <vector>

#include "inspector/export/export_names.h"
#include "inspector/export/gdal/export_datasets.h"

namespace stinfo::exports_gdal {

// A folder of GDAL's memory where the export is written first, removed
// with everything in it when it goes.
class MemoryFolder {
 public:
  MemoryFolder();
  ~MemoryFolder();
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  const std::string& path() const { return path_; }
  // Where the file of a declared name is written; empty for an empty name.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// Gives each file in memory whose name differs from a declared one only in
// letter case (GDAL writes O.shp for O.SHP) the declared name.
void settle_written_names(const exports::ExportPlan& plan, const MemoryFolder& memory);

// Reopens the datasets at paths and throws ExportFailure when they do not
// hold the records written (layer_records), or when the driver names a
// file among them that this export does not declare.
void check_written_files(const exports::ExportPlan& plan, const DatasetPaths& paths,
                         const std::vector<GIntBig>& records);

// Copies every file of memory into folder. Throws ExportFailure when the driver made a
// folder, or a file the export does not declare, or when a copy fails
// (with its errno).
void stage_written_files(const exports::ExportPlan& plan, const MemoryFolder& memory,
                         const std::string& folder);

}  // namespace stinfo::exports_gdal
