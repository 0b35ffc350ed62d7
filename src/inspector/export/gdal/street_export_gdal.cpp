#include "inspector/export/gdal/street_export_gdal.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cerrno>

#include "inspector/common/display_text.h"
#include "inspector/common/letter_case.h"
#include "inspector/export/gdal/export_datasets.h"
#include "inspector/export/gdal/export_driver_probe.h"
#include "inspector/export/gdal/export_staged_files.h"
#include "inspector/export/gdal/export_write_errors.h"
#include "inspector/export/gdal/street_export_layers.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"
#include "inspector/export/street_export_protocol.h"
#include "platform/private_folder.h"

namespace {

// The name GDAL gives the undefined Cartesian system of a GeoPackage
// (srs_id -1), which map units without a coordinate system are.
constexpr const char kUndefinedCartesian[] = "Undefined Cartesian SRS";

// GDAL's drivers, built in: none is loaded from a plugin folder, whatever
// the environment names (GDAL_DRIVER_PATH), so nothing outside the
// installation of GDAL runs in the helper.
void register_drivers() {
  CPLSetConfigOption("GDAL_DRIVER_PATH", "disable");
  GDALAllRegister();
}

void write_export(const ExportPlan& plan, GDALDriver* driver, const std::string& folder,
                  const StreetContent& content, const LayerChoices& choices) {
  const auto staged = [&folder](const std::string& name) {
    return name.empty() ? name : folder + "/" + last_component(name);
  };
  const DatasetPaths paths{staged(plan.main), staged(plan.names)};
  write_datasets(driver, paths, content, choices);
  settle_staged_files(plan, folder);
  for (const ExportFile& file : plan.files) {
    if (ascii_lower(extension_of(file.name)) == ".cpg") {
      write_code_page(staged(file.name));
    }
  }
  check_staged_files(plan, paths, content);
}

}  // namespace

bool export_through_gdal(const StreetContent& content, const ExportRequest& request,
                         const std::string& folder, std::ostream& out, std::ostream& err) {
  // A write beyond the file size limit fails with EFBIG, said in words,
  // rather than killing the helper.
  arm_output_signals();
  register_drivers();
  CPLPushErrorHandler(CPLQuietErrorHandler);
  const std::string prefix = "stinfo: " + display_name(request.output) + ": ";
  bool writing = false;
  try {
    const ExportPlan plan = plan_export(request.output, request.driver);
    if (!plan.refusal.empty()) {
      throw ExportFailure(plan.refusal);
    }
    GDALDriver* driver = file_driver(plan.driver);
    const char* own_extension = driver->GetMetadataItem(GDAL_DMD_EXTENSION);
    const std::string misnamed =
        extension_refusal(request.output, plan.driver, own_extension ? own_extension : "");
    if (!misnamed.empty()) {
      throw ExportFailure(misnamed);
    }
    OGRSpatialReference srs;
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (!request.srs.empty() && srs.SetFromUserInput(request.srs.c_str()) != OGRERR_NONE) {
      throw ExportFailure("--srs " + quoted(request.srs) + " is no coordinate system GDAL reads");
    }
    const bool gpkg = EQUAL(plan.driver.c_str(), "GPKG");
    if (request.srs.empty() && gpkg) {
      srs.SetLocalCS(kUndefinedCartesian);
    }
    const LayerChoices choices{!request.srs.empty() || gpkg ? &srs : nullptr,
                               request.names_from_carried_word};
    probe_driver(plan, driver, content, choices);
    writing = true;
    write_export(plan, driver, folder, content, choices);
    CPLPopErrorHandler();
    return true;
  } catch (const ExportFailure& failure) {
    int error = failure.error();
    if (writing && !is_write_error(error) && error != EIO && error != EROFS) {
      error = unreported_write_error(folder, failure.gdal_text());
      error = error != 0 ? error : failure.error();
    }
    const bool failed_write = writing && (is_write_error(error) || error == EIO || error == EROFS);
    if (failed_write) {
      // stinfo says it, in the words of its other outputs.
      out << kHelperFailedWrite << ' ' << error << '\n';
    } else if (writing) {
      err << prefix << "cannot write the export: " << failure.what() << '\n';
    } else {
      err << prefix << failure.what() << '\n';
    }
    if (!failure.gdal_text().empty()) {
      if (failed_write) {
        out << kHelperGdalSays << ' ' << display_name(failure.gdal_text()) << '\n';
      } else {
        err << "stinfo: GDAL says: " << display_name(failure.gdal_text()) << '\n';
      }
    }
    out.flush();
    CPLPopErrorHandler();
    return false;
  }
}
