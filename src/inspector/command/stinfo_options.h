#pragma once

// What the command line asked for, as the parts of the command read it.

#include <cstddef>
#include <string>
#include <vector>

#include "inspector/export/street_export.h"

namespace stinfo::command {

inline constexpr std::size_t kDefaultLimit = 20;

struct Options {
  std::vector<std::string> files;  // FILE, or OLD and NEW with --compare
  bool records = false;
  bool json = false;
  bool compare = false;
  std::size_t limit = kDefaultLimit;
  std::string svg;
  std::string html;  // "-" for standard output
  // Its names_from_carried_word is the user's word for every output.
  exports::ExportRequest export_request;
};

// The options that write an output file, which --overwrite belongs to.
inline constexpr const char* kOutputOptions = "--svg, --html or --export";

}  // namespace stinfo::command
