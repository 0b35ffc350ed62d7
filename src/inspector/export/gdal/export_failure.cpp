/*
 * Turns a failed GDAL step into an ExportFailure, taking errno before any further call can change
 * it.
 */
#include "inspector/export/gdal/export_failure.h"

#include <cpl_error.h>

#include <cerrno>

namespace stinfo::exports_gdal {

void gdal_check(bool ok, const std::string& what) {
  if (!ok) {
    const int error = errno;
    const char* message = CPLGetLastErrorMsg();
    throw ExportFailure(what, error, message != nullptr ? message : "");
  }
}

}  // namespace stinfo::exports_gdal
