#pragma once

// A table's count against its capacity, in the words both loaders of the
// inspector refuse it with.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace stinfo::common {

// Empty when count fits capacity (count_fits_capacity); otherwise "segment
// count 4002 is outside 0..4001", what naming the table.
std::optional<std::string> count_outside_capacity(const char* what, std::int64_t count,
                                                  std::size_t capacity);

}  // namespace stinfo::common
