#pragma once

// The pieces of a file's name, as plain text, beside those of
// platform/common/path_names.h (the folder, stem and extension as written, and
// the lexically normal path): the export names its files from OUT's name
// alone, without asking the file system.

#include <string>

#include "platform/common/path_separator.h"

namespace stinfo::exports {

// path with its extension replaced by extension (which starts with '.').
std::string replace_extension(const std::string& path, const std::string& extension);

}  // namespace stinfo::exports
