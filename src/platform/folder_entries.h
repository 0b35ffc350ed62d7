#pragma once

// The entries of a folder, as the export's staged files are checked and
// tidied: each entry's name and kind (a link as a link, never followed)
// and, for a regular file, its size.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_kind.h"

struct FolderEntry {
  std::string name;
  FileKind kind = FileKind::kOther;
  bool is_link = false;
  std::uint64_t size = 0;
};

// 0 with the entries (not "." and ".."), or the errno value of the failure.
int list_folder(const std::string& path, std::vector<FolderEntry>& entries);

// Removes the folder at path with everything in it; links inside are
// removed, never followed. 0, or the errno value of the first failure.
int remove_folder_tree(const std::string& path);

// Sets the size of the regular file at path (ftruncate), as a trial of the
// file size limit; 0 or the errno value.
int resize_file(const std::string& path, std::uint64_t size);

// The bytes this user may still write on the file system of path; false
// when the system does not say.
bool available_bytes(const std::string& path, std::uint64_t& bytes);
