#pragma once

// What GDAL programs show of the driver: its long name, extensions, help
// topic, and its open and creation options (ogrinfo --format StreetFile).

#include <gdal_priv.h>

// The creation options of a set.
inline constexpr const char* kTitleOption = "TITLE";
inline constexpr const char* kP1Option = "P1";
inline constexpr const char* kP1BitsOption = "P1_BITS";
inline constexpr const char* kOverwriteOption = "OVERWRITE";

void describe_street_driver(GDALDriver& driver);
