#pragma once

// The one split of a path into its folder and its last component, by the
// separators of the platform: "/" on Linux, where "\" is an ordinary
// character of a name; "/" and "\" on Windows, as on DOS. By the spelling
// alone: the file system is not asked.

#include <cstddef>
#include <string>

namespace v2to3::platform {

// The offset of the first character after the last separator of path; 0
// when it has none.
std::size_t last_component_start(const char* path);

// "a/b.shp" -> "b.shp"; "b.shp" -> "b.shp".
inline std::string last_component(const std::string& path) {
  return path.substr(last_component_start(path.c_str()));
}

// "a/b.shp" -> "a/"; "b.shp" -> "" (the parent as a prefix to put a name
// behind, so that a bare name stays bare).
inline std::string folder_prefix(const std::string& path) {
  return path.substr(0, last_component_start(path.c_str()));
}

// The folder a path's last component is in, to open: "a/b.shp" -> "a",
// "a//b" -> "a", "/b" -> "/", "b.shp" -> ".".
inline std::string folder_of(const std::string& path) {
  std::string folder = folder_prefix(path);
  if (folder.empty()) {
    return ".";
  }
  // Each separator it ends with, but for the root's own.
  while (folder.size() > 1 && last_component_start(folder.c_str()) == folder.size()) {
    folder.pop_back();
  }
  return folder;
}

}  // namespace v2to3::platform
