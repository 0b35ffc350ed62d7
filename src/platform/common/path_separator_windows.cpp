/*
 * Scans to the end, so the last separator of either kind wins: "a/b\c" gives 4.
 */
#include "platform/common/path_separator.h"

namespace v2to3::platform {

std::size_t last_component_start(const char* path) {
  std::size_t start = 0;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (path[i] == '/' || path[i] == '\\') {
      start = i + 1;
    }
  }
  return start;
}

}  // namespace v2to3::platform
