#pragma once

// The names of the files an export writes, from OUT's name and the GDAL
// driver alone, without GDAL and without the file system: stinfo checks
// and publishes by this plan, and the export helper writes by it, so both
// agree on every name.
//
// A driver that holds several layers in one file gets both layers in OUT;
// any other gets the street names in a second dataset, OUT's name with
// "_names" before the extension (for a Shapefile a table alone, a .dbf).
// A Shapefile's parts and .cpg, a CSV's .csvt and the .prj of either are
// side files; they take the case the user gave OUT's extension, so a
// DOS-era O.SHP has the parts O.SHX and O.DBF. A .prj is written with a
// coordinate system only, but any .prj beside OUT is read as its system,
// so it is OUT's all the same: it makes the export refuse, and
// --overwrite removes an earlier one.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace stinfo::exports {

// The formats the export writes, by their GDAL driver names: those whose
// drivers the export helper registers one by one, each through its own
// function in libgdal (every GDAL from 3.6 on has them), so that GDAL's
// register-all, which also loads plugins and Python drivers from where the
// environment and the configuration files say, never runs in the helper.
// The four first have an extension of their own (.gpkg, .geojson, .shp,
// .csv); --format names any of them. Not offered, though they could be
// registered so too: JML, whose reader leaks memory as the export reads
// back what it wrote, and GeoRSS and VDV, which keep only the fields of
// their own schema or no geometry, so the streets would arrive without
// their data or their lines.
inline constexpr std::array<std::string_view, 6> kOfferedFormats = {
    "GPKG", "GeoJSON", "ESRI Shapefile", "CSV", "GeoJSONSeq", "PCIDSK"};

// The offered format that driver names (GDAL's names ignore letter case),
// as GDAL spells it; empty when it names none.
std::string offered_format(const std::string& driver);

// The offered formats in words: GPKG, GeoJSON, "ESRI Shapefile", ... or
// PCIDSK.
std::string offered_formats_text();

// The refusal of --format driver, in words that name the formats offered;
// empty when driver names one of them.
std::string format_refusal(const std::string& driver);

// When a declared file is written.
enum class ExportFileDue {
  kAlways,
  kWithSrs,  // only when the export has a coordinate system (--srs)
};

struct ExportFile {
  std::string name;
  ExportFileDue due;
};

struct ExportPlan {
  std::string driver;             // the offered format (GDAL's driver name), as named or as
                                  // OUT's extension gives it
  std::string main;               // OUT
  std::string names;              // the second dataset; empty when OUT holds both layers
  std::vector<ExportFile> files;  // OUT first
  // The same names in the other case, for a Shapefile named in upper case:
  // a reader of O.SHP looks for O.shp, O.shx and O.dbf first, so a file
  // under one of them would be read in place of the export's. They are not
  // this export's files: one that is there makes the export refuse, even
  // with --overwrite, and is never touched.
  std::vector<std::string> shadowed_names;
  std::string refusal;  // not empty: no export is planned, and why

  std::vector<std::string> final_names() const;
  // The declared name whose last component is file's, or failing that the
  // first whose last component differs from it in letter case alone (GDAL
  // writes O.shp for O.SHP); null when there is none.
  const ExportFile* declared(const std::string& file) const;
};

// The plan of an export to output, with driver (empty: the one OUT's
// extension names: .gpkg, .geojson or .json, .shp, .csv); refused for a
// driver that is not offered (format_refusal).
ExportPlan plan_export(const std::string& output, const std::string& driver);

// Whether the GDAL driver holds several layers in one file.
bool holds_many_layers(const std::string& driver);

// Refuses, in words naming the right extension, an OUT whose name ends in
// an extension that says another format than driver's; empty when none
// does. own_extension is the driver's own extension as GDAL knows it
// ("" when none), for the words.
std::string extension_refusal(const std::string& output, const std::string& driver,
                              const std::string& own_extension);

// Whether name is, or could be, one of the files an export to out writes,
// whatever the driver: OUT, its "_names" dataset and the side files of
// either, in the same folder however it is spelt; the command line checks
// its other outputs against it.
bool export_could_write(const std::string& out, const std::string& name);

}  // namespace stinfo::exports
