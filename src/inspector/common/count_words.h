#pragma once

// A count and its noun, singular where the count is 1: "1 record",
// "0 records", "2 records". The one place every message counts through.

#include <concepts>
#include <string>

namespace stinfo::common {

template <std::integral Count>
std::string count_words(Count n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace stinfo::common
