// The export of a build without GDAL: it says so and does nothing.

#include "inspector/export/street_export.h"

#include "inspector/common/display_text.h"

namespace stinfo::exports {

std::string export_help_note() {
  return " (needs a build with GDAL)";
}

bool export_streets(const common::StreetContent& /*content*/,
                    const std::array<load::OpenedFile, 3>& /*files*/, const ExportRequest& request,
                    std::ostream& err) {
  err << "stinfo: " << common::display_name(request.output)
      << ": export needs a build of stinfo with GDAL; this one has none\n";
  return false;
}

}  // namespace stinfo::exports
