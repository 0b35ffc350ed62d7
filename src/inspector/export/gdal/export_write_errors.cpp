#include "inspector/export/gdal/export_write_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/folder_entries.h"
#include "platform/output_files.h"

namespace {

// SQLite's words (sqlite3_errstr) for a write that found no room; a
// GeoPackage that failed so has often given the room back by the time
// it is seen, rolling its journal back.
constexpr const char kSqliteFull[] = "database or disk is full";

}  // namespace

int unreported_write_error(const std::string& folder, const std::string& gdal_text) {
  constexpr std::uint64_t kMargin = 1 << 16;
  std::vector<FolderEntry> entries;
  (void)list_folder(folder, entries);
  std::uint64_t largest = 0;
  for (const FolderEntry& entry : entries) {
    largest = std::max(largest, entry.size);
  }
  const std::string trial = folder + "/size-limit-trial";
  int fd = -1;
  if (create_new_file(trial, fd) == 0) {
    (void)sync_and_close(fd);
    const bool limited = resize_file(trial, largest + kMargin) == EFBIG;
    (void)remove_name(trial);
    if (limited) {
      return EFBIG;
    }
  }
  std::uint64_t available = 0;
  const bool full = (available_bytes(folder, available) && available < kMargin) ||
                    gdal_text.find(kSqliteFull) != std::string::npos;
  return full ? ENOSPC : 0;
}
