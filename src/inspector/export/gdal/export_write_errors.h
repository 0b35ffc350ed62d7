#pragma once

// Why the writing of an export failed, when GDAL's own words do not say
// (SQLite's "disk I/O error").

#include <string>

// A file of folder could not grow to the size of its largest file and a
// little more (the file size limit): EFBIG; the file system has next to no
// room left, or SQLite said it had none: ENOSPC; else 0.
int unreported_write_error(const std::string& folder, const std::string& gdal_text);
