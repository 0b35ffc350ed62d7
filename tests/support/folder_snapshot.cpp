/*
 * Walks a folder tree into a sorted map of tagged strings, so two snapshots can be compared as
 * plain maps, and picks out the dot entries that only the later one has.
 */
#include "support/folder_snapshot.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

FolderSnapshot snapshot_folder(const std::string& path) {
  FolderSnapshot entries;
  std::error_code ec;
  // The error code keeps a missing or unreadable folder from throwing: the walk ends there and the
  // map holds what was found so far.
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    const std::string name = fs::relative(it->path(), path, ec).string();
    if (fs::is_symlink(status)) {
      entries[name] = "link:" + fs::read_symlink(it->path(), ec).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(it->path(), std::ios::binary);
      entries[name] = "file:" + std::string(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>());
    } else if (fs::is_directory(status)) {
      entries[name] = "folder";
    } else {
      entries[name] = "other";
    }
  }
  return entries;
}

std::string new_hidden_entries(const FolderSnapshot& before, const FolderSnapshot& after) {
  std::string found;
  for (const auto& [name, what] : after) {
    // A slash marks a deeper entry, so a new .x counts but sub/.x does not.
    if (name.front() == '.' && name.find('/') == std::string::npos && before.count(name) == 0) {
      found += name + " ";
    }
  }
  return found;
}
