#pragma once

// Finds and reads what the user named: an old street file, or a version
// 3.0 set by its base name or by any of its three files, whose other two
// files are looked for beside it. A set's missing file is a problem of the
// set; only a name that leads to nothing readable at all is an error.

#include <optional>
#include <string>

#include "inspector/street_content.h"

struct LoadedInput {
  std::optional<StreetContent> content;
  std::string error;  // "FILE: what is wrong" when there is no content
};

enum class InputKind { kAny, kOldFile, kNewSet };

LoadedInput load_street_input(const std::string& path, InputKind wanted = InputKind::kAny);
