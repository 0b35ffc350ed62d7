/*
 * Derives from OUT's name and a driver name the complete list of files an export writes, and the
 * refusals that go with names. plan_export settles the driver first, then the second dataset's
 * name, then the side files, and last the lower-case names that could hide an upper-case
 * Shapefile. Two constant tables feed it: one ties extensions to drivers, the other lists side
 * files. extension_refusal reads the first and export_could_write the second, so a new row changes
 * those answers as well as the plan.
 */
#include "inspector/export/export_names.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "inspector/common/display_text.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/quoted_text.h"
#include "platform/common/ascii_case.h"
#include "platform/common/path_names.h"

namespace stinfo::exports {

namespace {

constexpr std::string_view kShapefile = "ESRI Shapefile";
constexpr std::string_view kCsv = "CSV";

// The extensions users know a format by. The first five name the driver
// when --format does not; every one refuses an export of another driver
// under its name.
struct DriverExtension {
  // Kept with its dot and in lower case; a name's extension is lowered before it is compared with
  // this.
  std::string_view extension;
  // cppcheck-suppress unusedStructMember
  std::string_view driver;
  bool names_the_driver;
};
// The order of the rows counts. extension_refusal suggests a driver's first row, so .geojson must
// stay before .json, and it names the first driver listed for an extension, so .kml is told as
// KML. An extension two drivers write has a row for each, or one of them would be refused its own.
constexpr std::array kDriverExtensions = {
    DriverExtension{".gpkg", "GPKG", true},
    DriverExtension{".geojson", "GeoJSON", true},
    DriverExtension{".json", "GeoJSON", true},
    DriverExtension{".shp", kShapefile, true},
    DriverExtension{".csv", kCsv, true},
    DriverExtension{".dbf", kShapefile, false},
    DriverExtension{".kml", "KML", false},
    DriverExtension{".kml", "LIBKML", false},
    DriverExtension{".kmz", "LIBKML", false},
    DriverExtension{".gml", "GML", false},
    DriverExtension{".gpx", "GPX", false},
    DriverExtension{".fgb", "FlatGeobuf", false},
    DriverExtension{".sqlite", "SQLite", false},
    DriverExtension{".tab", "MapInfo File", false},
    DriverExtension{".mif", "MapInfo File", false},
    DriverExtension{".dxf", "DXF", false},
    DriverExtension{".gdb", "OpenFileGDB", false},
    DriverExtension{".ods", "ODS", false},
    DriverExtension{".xlsx", "XLSX", false},
    DriverExtension{".gmt", "OGR_GMT", false},
    DriverExtension{".pdf", "PDF", false},
};

// The offered formats that hold several layers in one file, as GDAL says
// of its drivers (their multiple vector layers capability).
constexpr std::array<std::string_view, 1> kManyLayerDrivers = {"GPKG"};

// The side files of a driver's datasets: the one list of the files an
// export writes beside its datasets.
struct SideFile {
  std::string_view driver;
  std::string_view extension;
  bool of_names;  // beside the names dataset, else beside OUT
  ExportFileDue due;
};
// The order here is the order in the plan, after the dataset each file belongs to. The names
// dataset of a Shapefile is a .dbf without geometry, so of these it has a .cpg alone.
constexpr std::array kSideFiles = {
    SideFile{kShapefile, ".shx", false, ExportFileDue::kAlways},
    SideFile{kShapefile, ".dbf", false, ExportFileDue::kAlways},
    SideFile{kShapefile, ".prj", false, ExportFileDue::kWithSrs},
    SideFile{kShapefile, ".cpg", false, ExportFileDue::kAlways},
    SideFile{kShapefile, ".cpg", true, ExportFileDue::kAlways},
    SideFile{kCsv, ".csvt", false, ExportFileDue::kAlways},
    SideFile{kCsv, ".prj", false, ExportFileDue::kWithSrs},
    SideFile{kCsv, ".csvt", true, ExportFileDue::kAlways},
};

bool same_driver(std::string_view a, std::string_view b) {
  return v2to3::platform::ascii_lower(std::string(a)) ==
         v2to3::platform::ascii_lower(std::string(b));
}

// A side file's name beside path, its extension in the case the user gave
// path's.
std::string side_name(const std::string& path, std::string_view extension) {
  const std::string given = v2to3::platform::extension_part(path);
  // Upper case needs at least one letter and no small one: .SHP gives .SHX, while .Shp gives .shx.
  // An extension without letters equals both its forms and counts as lower case.
  const bool upper_case = given.size() > 1 && given == v2to3::platform::ascii_upper(given) &&
                          given != v2to3::platform::ascii_lower(given);
  const std::string side(extension);
  return replace_extension(path, upper_case ? v2to3::platform::ascii_upper(side) : side);
}

void add_shadowed_names(ExportPlan& plan) {
  const std::vector<std::string> finals = plan.final_names();
  for (const std::string& name : finals) {
    // Only the extension is lowered, the stem stays: O_names.DBF gives O_names.dbf.
    plan.shadowed_names.push_back(replace_extension(
        name, v2to3::platform::ascii_lower(v2to3::platform::extension_part(name))));
  }
  // unique drops only neighbours that are equal, so the names are sorted first.
  std::sort(plan.shadowed_names.begin(), plan.shadowed_names.end());
  plan.shadowed_names.erase(std::unique(plan.shadowed_names.begin(), plan.shadowed_names.end()),
                            plan.shadowed_names.end());
  // A name the export writes itself cannot shadow it, and listing it would make the export refuse
  // its own file.
  std::erase_if(plan.shadowed_names, [&finals](const std::string& name) {
    return std::find(finals.begin(), finals.end(), name) != finals.end();
  });
}

}  // namespace

std::string offered_format(const std::string& driver) {
  const auto offered =
      std::find_if(kOfferedFormats.begin(), kOfferedFormats.end(),
                   [&driver](std::string_view f) { return same_driver(f, driver); });
  return offered == kOfferedFormats.end() ? std::string() : std::string(*offered);
}

std::string offered_formats_text() {
  std::string offered;
  for (std::size_t f = 0; f < kOfferedFormats.size(); ++f) {
    const std::string name(kOfferedFormats[f]);
    // The last name is joined with or, the others with commas, and a name with a space is quoted
    // so that it can be typed after --format as shown.
    offered += f == 0 ? "" : (f + 1 == kOfferedFormats.size() ? " or " : ", ");
    offered += name.find(' ') == std::string::npos ? name : quoted(name);
  }
  return offered;
}

std::string format_refusal(const std::string& driver) {
  if (!offered_format(driver).empty()) {
    return {};
  }
  return "--format " + quoted(driver) + " names no format --export writes; it writes " +
         offered_formats_text();
}

std::vector<std::string> ExportPlan::final_names() const {
  std::vector<std::string> all(files.size());
  std::transform(files.begin(), files.end(), all.begin(),
                 [](const ExportFile& file) { return file.name; });
  return all;
}

const ExportFile* ExportPlan::declared(const std::string& file) const {
  const std::string last = v2to3::platform::last_component(file);
  const auto same = [&last](const ExportFile& f) {
    return v2to3::platform::last_component(f.name) == last;
  };
  const auto same_but_case = [&last](const ExportFile& f) {
    return v2to3::platform::ascii_lower(v2to3::platform::last_component(f.name)) ==
           v2to3::platform::ascii_lower(last);
  };
  // The exact name is tried over all files before letter case is ignored, so a file differing in
  // case alone never wins over the one meant. The pointer leads into files and lasts only as long
  // as that vector is unchanged.
  auto it = std::find_if(files.begin(), files.end(), same);
  if (it == files.end()) {
    it = std::find_if(files.begin(), files.end(), same_but_case);
  }
  return it == files.end() ? nullptr : &*it;
}

bool holds_many_layers(const std::string& driver) {
  return std::any_of(kManyLayerDrivers.begin(), kManyLayerDrivers.end(),
                     [&driver](std::string_view d) { return same_driver(d, driver); });
}

ExportPlan plan_export(const std::string& output, const std::string& driver) {
  ExportPlan plan;
  const std::string extension = v2to3::platform::extension_part(output);
  plan.driver = offered_format(driver);
  // An empty result has two causes: a driver was named but is not offered, which is refused here,
  // or none was named, and the extension decides below.
  if (!driver.empty() && plan.driver.empty()) {
    plan.refusal = format_refusal(driver);
    return plan;
  }
  if (plan.driver.empty()) {
    const auto known = std::find_if(
        kDriverExtensions.begin(), kDriverExtensions.end(), [&extension](const DriverExtension& d) {
          return d.names_the_driver && d.extension == v2to3::platform::ascii_lower(extension);
        });
    if (known == kDriverExtensions.end()) {
      plan.refusal = "cannot tell the format from the extension " + quoted(extension) +
                     "; use .gpkg, .geojson, .shp or .csv, or name a GDAL driver with --format";
      return plan;
    }
    // Each row that names the driver must hold an offered format, as this value does not go
    // through offered_format.
    plan.driver = known->driver;
  }
  plan.main = output;
  const bool shapefile = same_driver(plan.driver, kShapefile);
  // False for a Shapefile export whose OUT does not end in .shp; such a plan lists the datasets
  // without side files.
  const bool shp_main = shapefile && v2to3::platform::ascii_lower(extension) == ".shp";
  if (shp_main && extension != ".shp" && extension != ".SHP") {
    // Readers look for the parts as .shp or .SHP only.
    plan.refusal = "a Shapefile's name ends in .shp or .SHP, not " + quoted(extension);
    return plan;
  }
  if (!holds_many_layers(plan.driver)) {
    // out/roads.csv gives out/roads_names.csv. For a Shapefile the extension is then exchanged in
    // the same case, so O.SHP gives O_names.DBF.
    plan.names = v2to3::platform::folder_prefix(output) + v2to3::platform::stem_part(output) +
                 "_names" + extension;
    if (shapefile) {
      plan.names = side_name(plan.names, ".dbf");
    }
  }
  // A Shapefile's parts come only with a .shp; a CSV's whatever its name.
  const bool with_sides = shp_main || same_driver(plan.driver, kCsv);
  // For roads.shp the list becomes roads.shp, .shx, .dbf, .prj and .cpg, then roads_names.dbf and
  // roads_names.cpg. OUT has to come first, as the header promises.
  const auto add_with_sides = [&](const std::string& dataset, bool of_names) {
    plan.files.push_back({dataset, ExportFileDue::kAlways});
    for (const SideFile& side : kSideFiles) {
      if (with_sides && side.of_names == of_names && same_driver(side.driver, plan.driver)) {
        plan.files.push_back({side_name(dataset, side.extension), side.due});
      }
    }
  };
  add_with_sides(plan.main, false);
  if (!plan.names.empty()) {
    add_with_sides(plan.names, true);
  }
  if (shp_main && extension == ".SHP") {
    add_shadowed_names(plan);
  }
  return plan;
}

std::string extension_refusal(const std::string& output, const std::string& driver,
                              const std::string& own_extension) {
  const std::string extension =
      v2to3::platform::ascii_lower(v2to3::platform::extension_part(output));
  bool of_another = false;
  std::string right;
  if (!own_extension.empty()) {
    right = ".";
    right += v2to3::platform::ascii_lower(own_extension);
  }
  std::string other;
  // Going backwards lets the first row of the table have the last word. For GeoJSON and an OUT in
  // .csv, right is .json and then .geojson, and other is CSV. A row of the driver's own replaces
  // own_extension.
  for (auto it = kDriverExtensions.rbegin(); it != kDriverExtensions.rend(); ++it) {
    if (same_driver(it->driver, driver)) {
      if (it->extension == extension) {
        return {};
      }
      right = it->extension;
    } else if (it->extension == extension) {
      of_another = true;
      other = it->driver;
    }
  }
  // An extension the table does not know, such as .txt, is accepted. So is one that another
  // driver's row holds but that is also this driver's own extension as GDAL gave it.
  if (!of_another || right == extension) {
    return {};
  }
  const std::string shown = common::display_name(v2to3::platform::extension_part(output));
  return shown + " is the extension of " + other + " files, not of " + quoted(driver) + "'s; " +
         (right.empty() ? "name the export without it" : "name the export " + right);
}

bool export_could_write(const std::string& out, const std::string& name) {
  if (out.empty() || name.empty()) {
    return false;
  }
  const std::string o = v2to3::platform::lexically_normal_path(out);
  // Both names are normalised first, so that ./roads.csv and roads.csv compare as one folder and
  // one stem.
  const std::string n = v2to3::platform::lexically_normal_path(name);
  // One folder, however it is spelt (relative, absolute, through a link).
  if (v2to3::platform::folder_part(o) != v2to3::platform::folder_part(n) &&
      !v2to3::platform::lead_to_one_file(v2to3::platform::folder_part(o),
                                         v2to3::platform::folder_part(n))) {
    return false;
  }
  const std::string ext = v2to3::platform::ascii_lower(v2to3::platform::extension_part(n));
  // The dataset's own extension and .shp are added here because the side file table holds neither.
  bool side =
      ext == v2to3::platform::ascii_lower(v2to3::platform::extension_part(o)) || ext == ".shp";
  // The driver is not known here, so the side files of all drivers count: with OUT roads.gpkg,
  // roads.prj and roads_names.csvt are taken as possible files, roads.txt is not.
  for (const SideFile& file : kSideFiles) {
    side = side || ext == file.extension;
  }
  const std::string stem = v2to3::platform::stem_part(n);
  return side && (stem == v2to3::platform::stem_part(o) ||
                  stem == v2to3::platform::stem_part(o) + "_names");
}

}  // namespace stinfo::exports
