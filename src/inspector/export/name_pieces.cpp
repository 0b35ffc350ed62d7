/*
 * Swaps a path's extension by its length, as text alone.
 */
#include "inspector/export/name_pieces.h"

#include "platform/common/path_names.h"

namespace stinfo::exports {

std::string replace_extension(const std::string& path, const std::string& extension) {
  // When extension_part is empty nothing is cut, and extension is appended to the whole path.
  return path.substr(0, path.size() - v2to3::platform::extension_part(path).size()) + extension;
}

}  // namespace stinfo::exports
