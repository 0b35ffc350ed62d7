/*
 * Turns a count that does not fit its table into a refusal text; the count is signed, so a
 * negative one is shown as it is.
 */
#include "inspector/common/count_capacity.h"

#include "format/street_file_v2_checks.h"

namespace stinfo::common {

std::optional<std::string> count_outside_capacity(const char* what, std::int64_t count,
                                                  std::size_t capacity) {
  if (v2to3::format::count_fits_capacity(count, capacity)) {
    return std::nullopt;
  }
  return std::string(what) + " count " + std::to_string(count) + " is outside 0.." +
         std::to_string(capacity);
}

}  // namespace stinfo::common
