#pragma once

// The export helper's command (street_export_protocol.h): answers its
// version, or loads the street file from the descriptors stinfo passed and
// exports it through GDAL. Returns the helper's exit status.

#include <ostream>

namespace stinfo::exports_gdal {

int run_export_helper(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace stinfo::exports_gdal
