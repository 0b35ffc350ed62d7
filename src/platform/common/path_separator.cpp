#include "platform/common/path_separator.h"

#include <cstring>

std::size_t last_component_start(const char* path) {
  const char* const last_slash = std::strrchr(path, '/');
  return last_slash == nullptr ? 0 : static_cast<std::size_t>(last_slash - path) + 1;
}
