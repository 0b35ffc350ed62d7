#include "inspector/export/name_pieces.h"

#include <vector>

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_prefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string extension_of(const std::string& path) {
  const std::string last = last_component(path);
  const std::size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0 || last == "..") {
    return {};
  }
  return last.substr(dot);
}

std::string stem_of(const std::string& path) {
  const std::string last = last_component(path);
  return last.substr(0, last.size() - extension_of(last).size());
}

std::string replace_extension(const std::string& path, const std::string& extension) {
  return path.substr(0, path.size() - extension_of(path).size()) + extension;
}

std::string lexically_normal(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    const std::string part = path.substr(start, end - start);
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!part.empty() && part != "." && !(part == ".." && path[0] == '/' && parts.empty())) {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal = path.starts_with('/') ? "/" : "";
  for (const std::string& part : parts) {
    normal += (normal.empty() || normal == "/" ? "" : "/") + part;
  }
  return normal.empty() ? "." : normal;
}
