// The entry point GDAL's plugin loader looks for in ogr_StreetFile.so
// besides RegisterOGRStreetFile.

#include "inspector/driver/street_file_driver.h"

extern "C" void GDALRegisterMe() {  // NOLINT(readability-identifier-naming)
  RegisterOGRStreetFile();
}
