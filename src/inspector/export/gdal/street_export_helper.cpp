#include "inspector/export/gdal/street_export_helper.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_frmts.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <CLI/CLI.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inspector/common/display_text.h"
#include "inspector/driver/street_file_driver.h"
#include "inspector/export/export_names.h"
#include "inspector/export/gdal/street_export_gdal.h"
#include "inspector/export/street_export.h"
#include "inspector/export/street_export_protocol.h"
#include "inspector/load/street_input.h"
#include "platform/process/child_process.h"
#include "platform/process/parent_process.h"

namespace stinfo::exports_gdal {

namespace {

struct PassedFile {
  std::string name;
  std::string fd;  // "-": stinfo could not open it
};

struct HelperOptions {
  exports::ExportRequest request;
  std::vector<std::string> old_file;  // NAME FD
  std::string set_base;
  std::vector<std::string> members;  // FILE FD, three times
};

std::optional<int> descriptor_number(const std::string& text) {
  try {
    std::size_t used = 0;
    const int fd = std::stoi(text, &used);
    if (used == text.size() && fd >= exports::kFirstPassedDescriptor) {
      return fd;
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// A passed file as the loaders take it, its descriptor checked.
load::OpenedFile passed_file(const PassedFile& file) {
  load::OpenedFile opened{-1, file.name, "cannot open: no such file or no permission"};
  if (const std::optional<int> fd = descriptor_number(file.fd)) {
    opened.fd = *fd;
    opened.unreadable.clear();
  }
  return opened;
}

struct SourceCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using Source = std::unique_ptr<GDALDataset, SourceCloser>;

// Each offered format's driver with the function that registers it alone.
struct FormatDriver {
  std::string_view name;
  void (*register_driver)();
};
constexpr std::array<FormatDriver, exports::kOfferedFormats.size()> kFormatDrivers = {{
    {"GPKG", RegisterOGRGeoPackage},
    {"GeoJSON", RegisterOGRGeoJSON},
    {"ESRI Shapefile", RegisterOGRShape},
    {"CSV", RegisterOGRCSV},
    {"GeoJSONSeq", RegisterOGRGeoJSONSeq},
    {"PCIDSK", GDALRegister_PCIDSK},
}};

constexpr bool every_format_has_its_driver() {
  for (std::size_t f = 0; f < exports::kOfferedFormats.size(); ++f) {
    if (kFormatDrivers[f].name != exports::kOfferedFormats[f]) {
      return false;
    }
  }
  return true;
}
static_assert(every_format_has_its_driver());

// The drivers the export uses, registered directly: the output format's
// own (none when the plan refused it) and the street files' own
// (StreetFile). GDAL's register-all never runs here, so no driver is
// loaded from a plugin folder (GDAL_DRIVER_PATH) and no Python driver
// (GDAL_PYTHON_DRIVER_PATH), nor is Python itself looked for, whatever a
// configuration file names; nor is any SQLite extension loaded
// (OGR_SQLITE_LOAD_EXTENSIONS) into the GeoPackage driver. The driver
// manager is made first, as it reads GDAL's configuration files, which may
// name settings of their own: the helper's word comes after theirs.
void register_drivers(const std::string& output_driver) {
  (void)GetGDALDriverManager();
  CPLSetConfigOption("GDAL_DRIVER_PATH", "disable");
  CPLSetConfigOption("OGR_SQLITE_LOAD_EXTENSIONS", "");
  for (const FormatDriver& format : kFormatDrivers) {
    if (format.name == output_driver) {
      format.register_driver();
    }
  }
  RegisterOGRStreetFile();
}

// The street file, opened by the StreetFile driver from the descriptors
// stinfo passed, as stinfo read them; none, after a message, when it
// cannot be read at all.
Source open_passed_input(const HelperOptions& o, std::ostream& err) {
  std::array<load::OpenedFile, 3> files;
  common::StreetFormat format = common::StreetFormat::kOldFile;
  std::string name;
  if (!o.old_file.empty()) {
    files[0] = passed_file({o.old_file[0], o.old_file[1]});
    name = o.old_file[0];
  } else {
    format = common::StreetFormat::kNewSet;
    name = o.set_base;
    for (std::size_t m = 0; m < 3; ++m) {
      files[m] = passed_file({o.members[2 * m], o.members[2 * m + 1]});
    }
  }
  CPLPushErrorHandler(CPLQuietErrorHandler);
  Source source(
      driver::open_street_descriptors(format, name, files, o.request.names_from_carried_word));
  if (!source) {
    err << "stinfo: " << common::display_name(CPLGetLastErrorMsg()) << '\n';
  }
  CPLErrorReset();
  CPLPopErrorHandler();
  return source;
}

}  // namespace

int run_export_helper(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app("The export helper of stinfo; stinfo runs it for --export.",
               exports::kExportHelperFile);
  HelperOptions o;
  bool version = false;
  std::string build;
  long parent = 0;
  app.add_flag("--version", version);
  app.add_option("--build", build);
  app.add_option("--parent", parent);
  app.add_option("--export", o.request.output);
  app.add_option("--format", o.request.driver);
  app.add_option("--srs", o.request.srs);
  app.add_flag("--names-from-carried-word", o.request.names_from_carried_word);
  auto* old_file = app.add_option("--old", o.old_file)->expected(2);
  auto* set_base = app.add_option("--set", o.set_base);
  app.add_option("--member", o.members)
      ->expected(2)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  old_file->excludes(set_base);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    err << exports::kExportHelperFile << ": " << e.what() << '\n';
    return exports::kHelperFailed;
  }
  if (version) {
    out << exports::export_helper_version() << '\n';
    return out.flush() ? exports::kHelperExported : exports::kHelperFailed;
  }
  if (o.request.output.empty() || (o.old_file.empty() && o.members.size() != 6)) {
    err << exports::kExportHelperFile
        << ": stinfo runs this program for --export; it is not run by hand\n";
    return exports::kHelperFailed;
  }
  // Before anything is read or written: stinfo says what it is.
  if (build != exports::export_helper_version()) {
    return exports::kHelperOtherBuild;
  }
  if (!v2to3::platform::parent_is(parent)) {
    err << exports::kExportHelperFile
        << ": stinfo, which started it, has ended; nothing was written\n";
    return exports::kHelperFailed;
  }
  register_drivers(exports::plan_export(o.request.output, o.request.driver).driver);
  // No NAME.aux.xml beside what is written or read (GDAL's PAM: from 3.10 on,
  // closing a read-only GeoPackage with dataset metadata writes one), so the
  // export leaves exactly its declared files; after the driver manager read
  // GDAL's configuration files, which may say otherwise.
  CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
  const Source source = open_passed_input(o, err);
  if (!source) {
    return exports::kHelperFailed;
  }
  const std::string folder = "/proc/self/fd/" + std::to_string(exports::kFolderDescriptor);
  return export_through_gdal(*source, o.request, folder, out, err) ? exports::kHelperExported
                                                                   : exports::kHelperFailed;
}

}  // namespace stinfo::exports_gdal
