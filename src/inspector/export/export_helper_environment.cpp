#include "inspector/export/export_helper_environment.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace stinfo::exports {

namespace {

// The one search path the helper has: GDAL starts no program in the
// export's work, and a path of the user's choosing would decide which one
// ran should anything ever look one up.
constexpr std::string_view kHelperPath = "PATH=/usr/bin:/bin";

constexpr std::array<std::string_view, 7> kPassedNames = {
    "GDAL_DATA", "PROJ_DATA", "PROJ_LIB", "LANG", "LC_ALL", "TZ", "TMPDIR"};

// Every LC_ name: the locale's categories.
constexpr std::string_view kLocalePrefix = "LC_";

#if defined(__SANITIZE_ADDRESS__)
constexpr std::array<std::string_view, 3> kSanitizerNames = {"ASAN_OPTIONS", "LSAN_OPTIONS",
                                                             "UBSAN_OPTIONS"};
#else
constexpr std::array<std::string_view, 0> kSanitizerNames = {};
#endif

bool is_passed(std::string_view name) {
  const auto listed = [name](std::string_view n) { return n == name; };
  return std::any_of(kPassedNames.begin(), kPassedNames.end(), listed) ||
         (name.starts_with(kLocalePrefix) && name.size() > kLocalePrefix.size()) ||
         std::any_of(kSanitizerNames.begin(), kSanitizerNames.end(), listed);
}

}  // namespace

std::vector<std::string> helper_environment(const std::vector<std::string>& entries) {
  std::vector<std::string> environment;
  std::vector<std::string_view> seen;
  for (const std::string& entry : entries) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) {
      continue;
    }
    const std::string_view name(entry.data(), equals);
    if (is_passed(name) && std::find(seen.begin(), seen.end(), name) == seen.end()) {
      seen.push_back(name);
      environment.push_back(entry);
    }
  }
  environment.emplace_back(kHelperPath);
  return environment;
}

}  // namespace stinfo::exports
