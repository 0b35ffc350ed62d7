#include "inspector/export/name_pieces.h"

#include "platform/common/path_names.h"

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_prefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string replace_extension(const std::string& path, const std::string& extension) {
  return path.substr(0, path.size() - extension_part(path).size()) + extension;
}
