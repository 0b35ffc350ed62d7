/*
 * Takes the offset just behind the last slash, so "a/b.shp" gives 2.
 */
#include "platform/common/path_separator.h"

#include <cstring>

namespace v2to3::platform {

std::size_t last_component_start(const char* path) {
  const char* const last_slash = std::strrchr(path, '/');
  return last_slash == nullptr ? 0 : static_cast<std::size_t>(last_slash - path) + 1;
}

}  // namespace v2to3::platform
