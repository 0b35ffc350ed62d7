#pragma once

// The GDAL driver of the street files, "StreetFile": it reads an old
// street file (version 1.0 or 2.0) and a version 3.0 set, and writes a
// set. The plugin ogr_StreetFile.so calls RegisterOGRStreetFile() when
// GDAL loads it; a program linked with the driver (the export helper)
// calls it itself, and opens the files it was handed as descriptors with
// open_street_descriptors, never by name.

#include <gdal_priv.h>

#include <array>
#include <string>

#include "inspector/load/street_input.h"

namespace stinfo::driver {

inline constexpr const char* kStreetDriverName = "StreetFile";

// Open option: the segments layer gains the field "name", the name its
// carried word indexes (null outside the names table).
inline constexpr const char* kCarriedNamesOption = "NAMES_FROM_CARRIED_WORD";

// A dataset of the files behind these descriptors, which stay the
// caller's and must stay open while the dataset lives: an old file from
// files[0], or a set from the descriptors of its .st1, .st2 and .st3 (fd
// -1 for one that could not be opened, with the reason), as
// load_old_file_from and load_set_from read them. Null after a GDAL error
// in stinfo's words when stinfo would not read it as a street file.
GDALDataset* open_street_descriptors(common::StreetFormat format, const std::string& name,
                                     const std::array<load::OpenedFile, 3>& files,
                                     bool carried_names);

}  // namespace stinfo::driver

// GDAL's plugin loader looks the function up by this name.
extern "C" void RegisterOGRStreetFile();  // NOLINT(readability-identifier-naming)
