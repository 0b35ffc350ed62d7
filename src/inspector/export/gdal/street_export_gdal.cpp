#include "inspector/export/gdal/street_export_gdal.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cerrno>

#include "inspector/common/display_text.h"
#include "inspector/export/gdal/export_datasets.h"
#include "inspector/export/gdal/export_driver_probe.h"
#include "inspector/export/gdal/export_failure.h"
#include "inspector/export/gdal/export_staged_files.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"
#include "inspector/export/street_export_protocol.h"
#include "platform/common/ascii_case.h"
#include "platform/common/path_names.h"
#include "platform/publish/private_folder.h"

namespace stinfo::exports_gdal {

namespace {

// The name GDAL gives the undefined Cartesian system of a GeoPackage
// (srs_id -1), which map units without a coordinate system are.
constexpr const char kUndefinedCartesian[] = "Undefined Cartesian SRS";

// The files written whole in memory (write_in_memory) made the private
// folder's by the helper's own writes, so that every failure of the disk
// is known by its errno.
void stage_export(const exports::ExportPlan& plan, const MemoryFolder& memory,
                  const std::string& folder) {
  stage_written_files(plan, memory, folder);
  for (const exports::ExportFile& file : plan.files) {
    if (v2to3::platform::ascii_lower(v2to3::platform::extension_part(file.name)) == ".cpg") {
      write_code_page(folder + "/" + v2to3::platform::last_component(file.name));
    }
  }
}

}  // namespace

bool export_through_gdal(GDALDataset& source, const exports::ExportRequest& request,
                         const std::string& folder, std::ostream& out, std::ostream& err) {
  // A write beyond the file size limit fails with EFBIG, said in words,
  // rather than killing the helper.
  v2to3::platform::arm_output_signals();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  const std::string prefix = "stinfo: " + common::display_name(request.output) + ": ";
  bool writing = false;
  try {
    const exports::ExportPlan plan = exports::plan_export(request.output, request.driver);
    if (!plan.refusal.empty()) {
      throw ExportFailure(plan.refusal);
    }
    GDALDriver* driver = file_driver(plan.driver);
    const char* own_extension = driver->GetMetadataItem(GDAL_DMD_EXTENSION);
    const std::string misnamed = exports::extension_refusal(
        request.output, plan.driver, own_extension != nullptr ? own_extension : "");
    if (!misnamed.empty()) {
      throw ExportFailure(misnamed);
    }
    OGRSpatialReference srs;
    if (!request.srs.empty() && srs.SetFromUserInput(request.srs.c_str()) != OGRERR_NONE) {
      throw ExportFailure("--srs " + exports::quoted(request.srs) +
                          " is no coordinate system GDAL reads");
    }
    LayerChoices choices{request.srs};
    if (request.srs.empty() && EQUAL(plan.driver.c_str(), "GPKG")) {
      srs.SetLocalCS(kUndefinedCartesian);
      char* wkt = nullptr;
      srs.exportToWkt(&wkt);
      choices.srs = wkt != nullptr ? wkt : "";
      CPLFree(wkt);
    }
    const MemoryFolder memory;
    write_in_memory(plan, source, choices, memory);
    writing = true;
    stage_export(plan, memory, folder);
    CPLPopErrorHandler();
    return true;
  } catch (const ExportFailure& failure) {
    const int error = failure.error();
    const bool failed_write = writing && (is_write_error(error) || error == EIO || error == EROFS);
    if (failed_write) {
      // stinfo says it, in the words of its other outputs.
      out << exports::kHelperFailedWrite << ' ' << error << '\n';
    } else if (writing) {
      err << prefix << "cannot write the export: " << failure.what() << '\n';
    } else {
      err << prefix << failure.what() << '\n';
    }
    if (!failure.gdal_text().empty()) {
      if (failed_write) {
        out << exports::kHelperGdalSays << ' ' << common::display_name(failure.gdal_text()) << '\n';
      } else {
        err << "stinfo: GDAL says: " << common::display_name(failure.gdal_text()) << '\n';
      }
    }
    out.flush();
    CPLPopErrorHandler();
    return false;
  }
}

}  // namespace stinfo::exports_gdal
