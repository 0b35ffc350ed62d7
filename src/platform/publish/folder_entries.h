#pragma once

// The entries of a folder, as the export's staged files are checked: each entry's name and kind (a
// link as a link, never followed), its count of names (hard links) and, for a regular file, its
// size.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/file_kind.h"

namespace v2to3::platform {

struct FolderEntry {
  std::string name;
  FileKind kind = FileKind::kOther;
  bool is_link = false;
  std::uint64_t size = 0;
  std::uint64_t links = 1;  // the names the entry has, in this folder or another
};

// 0 with the entries (not "." and "..") of the folder open as folder_fd (an
// O_PATH descriptor will do), or the errno value of the failure. The very
// folder is listed, whatever its name leads to meanwhile.
int list_folder_entries(int folder_fd, std::vector<FolderEntry>& entries);

}  // namespace v2to3::platform
