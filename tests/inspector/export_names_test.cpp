// The export's names in process, without GDAL: the plan of the files an
// export writes for each kind of OUT, the names that shadow a DOS-era
// Shapefile's parts, the refusals, the extension that says another
// format, the command line's check of other outputs against an export,
// the name pieces underneath, and stinfo's check of what the helper left.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "inspector/export/export_names.h"
#include "inspector/export/export_staged_check.h"
#include "inspector/export/name_pieces.h"
#include "platform/common/path_names.h"
#include "support/scratch_dir.h"

namespace {

using namespace stinfo::exports;
using namespace v2to3::platform;

// Follows an export's names from the command line to the finished files. plan_export turns OUT and
// the --format name into a driver, a second dataset and a list of files, or into a refusal. The
// other tests look files up in a plan, compare OUT's extension with the driver, guard the names of
// other outputs and split paths into pieces. Last, check_staged compares the entries found in a
// folder with the plan and returns either a fault or the names written.
constexpr ExportFileDue kAlways = ExportFileDue::kAlways;
constexpr ExportFileDue kWithSrs = ExportFileDue::kWithSrs;

struct PlannedFile {
  std::string name;
  ExportFileDue due;
  // Lets whole vectors be compared, so a missing, extra or misplaced file fails the test as a
  // wrong name does.
  bool operator==(const PlannedFile&) const = default;
};

std::vector<PlannedFile> files_of(const ExportPlan& plan) {
  std::vector<PlannedFile> files;
  for (const ExportFile& f : plan.files) {
    files.push_back({f.name, f.due});
  }
  return files;
}

TEST(ExportNames, EachKindOfOutGetsItsFiles) {
  const struct {
    const char* out;
    // Empty leaves the choice to OUT's extension, whose case does not matter for .JSON.
    const char* driver;  // as --format names it
    const char* planned_driver;
    // Empty where one file holds both datasets, as with GPKG.
    const char* names;  // the second dataset
    std::vector<PlannedFile> files;
    // Filled only for an upper-case Shapefile: each of its seven files has a lower-case twin. The
    // stem keeps its case, so MAP.SHP is shadowed by MAP.shp, not by map.shp.
    std::vector<std::string> shadowed;
  } cases[] = {
      {"map.gpkg", "", "GPKG", "", {{"map.gpkg", kAlways}}, {}},
      {"map.JSON",
       "",
       "GeoJSON",
       "map_names.JSON",
       {{"map.JSON", kAlways}, {"map_names.JSON", kAlways}},
       {}},
      {"a/b/map.shp",
       "",
       "ESRI Shapefile",
       "a/b/map_names.dbf",
       {{"a/b/map.shp", kAlways},
        {"a/b/map.shx", kAlways},
        {"a/b/map.dbf", kAlways},
        {"a/b/map.prj", kWithSrs},
        {"a/b/map.cpg", kAlways},
        {"a/b/map_names.dbf", kAlways},
        {"a/b/map_names.cpg", kAlways}},
       {}},
      // A DOS-era name: the parts in the case of the extension, and the
      // lower-case names a reader would take first shadow them.
      {"MAP.SHP",
       "",
       "ESRI Shapefile",
       "MAP_names.DBF",
       {{"MAP.SHP", kAlways},
        {"MAP.SHX", kAlways},
        {"MAP.DBF", kAlways},
        {"MAP.PRJ", kWithSrs},
        {"MAP.CPG", kAlways},
        {"MAP_names.DBF", kAlways},
        {"MAP_names.CPG", kAlways}},
       {"MAP.cpg", "MAP.dbf", "MAP.prj", "MAP.shp", "MAP.shx", "MAP_names.cpg", "MAP_names.dbf"}},
      {"map.csv",
       "",
       "CSV",
       "map_names.csv",
       {{"map.csv", kAlways},
        {"map.csvt", kAlways},
        {"map.prj", kWithSrs},
        {"map_names.csv", kAlways},
        {"map_names.csvt", kAlways}},
       {}},
      // --format decides whatever the extension; a driver of several
      // layers a file keeps both in OUT.
      {"map.txt",
       "GeoJSON",
       "GeoJSON",
       "map_names.txt",
       {{"map.txt", kAlways}, {"map_names.txt", kAlways}},
       {}},
      // GDAL's names ignore letter case; the plan spells them as GDAL does.
      {"e.gpkg", "gpkg", "GPKG", "", {{"e.gpkg", kAlways}}, {}},
      {"e.pix",
       "pcidsk",
       "PCIDSK",
       "e_names.pix",
       {{"e.pix", kAlways}, {"e_names.pix", kAlways}},
       {}},
      // A Shapefile not named .shp has no parts: its .dbf alone.
      {"x.dbf",
       "ESRI Shapefile",
       "ESRI Shapefile",
       "x_names.dbf",
       {{"x.dbf", kAlways}, {"x_names.dbf", kAlways}},
       {}},
      {"table",
       "CSV",
       "CSV",
       "table_names",
       {{"table", kAlways},
        {"table.csvt", kAlways},
        {"table.prj", kWithSrs},
        {"table_names", kAlways},
        {"table_names.csvt", kAlways}},
       {}},
  };
  for (const auto& c : cases) {
    const ExportPlan plan = plan_export(c.out, c.driver);
    EXPECT_EQ(plan.refusal, "") << c.out;
    EXPECT_EQ(plan.driver, c.planned_driver) << c.out;
    // OUT is kept exactly as given, folder and letter case included.
    EXPECT_EQ(plan.main, c.out);
    // "_names" goes between stem and extension, and a Shapefile's second dataset is a bare .dbf:
    // a/b/map.shp gives a/b/map_names.dbf, and table gives table_names.
    EXPECT_EQ(plan.names, c.names) << c.out;
    // The order counts: OUT first, then its parts, then the second dataset's files. A .prj is due
    // only with an SRS, and the names table has none.
    EXPECT_EQ(files_of(plan), c.files) << c.out;
    EXPECT_EQ(plan.shadowed_names, c.shadowed) << c.out;
  }
}

TEST(ExportNames, AnOutWithoutAKnownFormatIsRefused) {
  // The tail of every refusal of a --format name, kept in one place so that a new format changes
  // one line here.
  const std::string offered = "GPKG, GeoJSON, \"ESRI Shapefile\", CSV, GeoJSONSeq or PCIDSK";
  const struct {
    const char* out;
    const char* driver;
    std::string refusal;
  } cases[] = {
      {"map.txt", "",
       "cannot tell the format from the extension \".txt\"; use .gpkg, .geojson, .shp or .csv, "
       "or name a GDAL driver with --format"},
      {"map", "",
       "cannot tell the format from the extension \"\"; use .gpkg, .geojson, .shp or .csv, or "
       "name a GDAL driver with --format"},
      {".gpkg", "",
       "cannot tell the format from the extension \"\"; use .gpkg, .geojson, .shp or .csv, or "
       "name a GDAL driver with --format"},
      {"map.Shp", "", "a Shapefile's name ends in .shp or .SHP, not \".Shp\""},
      {"map.sHP", "ESRI Shapefile", "a Shapefile's name ends in .shp or .SHP, not \".sHP\""},
      // Only the formats the helper registers one by one, whatever the
      // extension.
      // JML: GDAL's reader leaks what the export reads back.
      {"e.jml", "JML", "--format \"JML\" names no format --export writes; it writes " + offered},
      {"e.kml", "KML", "--format \"KML\" names no format --export writes; it writes " + offered},
      {"e.gpkg", "ESRI_Shapefile",
       "--format \"ESRI_Shapefile\" names no format --export writes; it writes " + offered},
      {"e.geojson", "GeoJSON\x1b",
       "--format \"GeoJSON\\x1b\" names no format --export writes; "
       "it writes " +
           offered},
      {"m\x1b.Shp", "", "a Shapefile's name ends in .shp or .SHP, not \".Shp\""},
  };
  for (const auto& c : cases) {
    const ExportPlan plan = plan_export(c.out, c.driver);
    // A known driver does not rescue a mixed-case .sHP. The name .gpkg counts as a stem without an
    // extension, and control bytes in a quoted driver name appear as \x1b.
    EXPECT_EQ(plan.refusal, c.refusal) << c.out;
    // A refused plan lists no files, so nothing can be taken from it by mistake.
    EXPECT_TRUE(plan.files.empty()) << c.out;
  }
}

TEST(ExportNames, AFileIsKnownByItsLastComponentInEitherCase) {
  const ExportPlan plan = plan_export("out/MAP.SHP", "");
  const struct {
    const char* file;
    const char* declared;  // null: none
  } cases[] = {
      {"/proc/self/fd/3/MAP.SHP", "out/MAP.SHP"},
      {"/proc/self/fd/3/MAP.shp", "out/MAP.SHP"},
      {"MAP_names.dbf", "out/MAP_names.DBF"},
      {"MAP.shp.xml", nullptr},
      {"MAP", nullptr},
  };
  for (const auto& c : cases) {
    // The folder is left out of the comparison, so a path through /proc/self/fd finds the file
    // planned under out/. MAP.shp.xml matches nothing, as the whole last component has to agree.
    const ExportFile* file = plan.declared(c.file);
    if (c.declared == nullptr) {
      EXPECT_EQ(file, nullptr) << c.file;
    } else {
      // Ends the test before the pointer is used below.
      ASSERT_NE(file, nullptr) << c.file;
      // The name comes back as the plan spells it: MAP.shp is answered with out/MAP.SHP.
      EXPECT_EQ(file->name, c.declared);
    }
  }
}

TEST(ExportNames, ANameThatSaysAnotherFormatIsRefusedNamingTheRightOne) {
  const struct {
    const char* out;
    const char* driver;
    const char* own;  // the driver's extension as GDAL gives it
    const char* refusal;
  } cases[] = {
      {"x.gpkg", "GeoJSON", "json",
       ".gpkg is the extension of GPKG files, not of \"GeoJSON\"'s; name the export .geojson"},
      {"x.GPKG", "geojson", "json",
       ".GPKG is the extension of GPKG files, not of \"geojson\"'s; name the export .geojson"},
      {"x.kml", "GPKG", "gpkg",
       ".kml is the extension of KML files, not of \"GPKG\"'s; name the export .gpkg"},
      {"x.shp", "FlatGeobuf", "fgb",
       ".shp is the extension of ESRI Shapefile files, not of \"FlatGeobuf\"'s; name the export "
       ".fgb"},
      {"x.csv", "Selafin", "",
       ".csv is the extension of CSV files, not of \"Selafin\"'s; name the export without it"},
      {"x.csv", "OGR_GMT", "gmt",
       ".csv is the extension of CSV files, not of \"OGR_GMT\"'s; name the export .gmt"},
      // Its own extension, one it shares, or one no format claims.
      {"x.geojson", "GeoJSON", "json", ""},
      {"x.json", "GeoJSON", "json", ""},
      {"x.kml", "LIBKML", "kml", ""},
      {"x.dbf", "ESRI Shapefile", "shp", ""},
      {"x.txt", "GeoJSON", "json", ""},
      {"x", "CSV", "csv", ""},
      {"x.out", "Selafin", "", ""},
  };
  for (const auto& c : cases) {
    // The driver is matched without regard to case but quoted as given. GeoJSON takes .json as
    // well as .geojson and is advised the latter, although its own extension is given as json. An
    // extension no format claims, such as .txt, passes; a driver without one is told to drop the
    // extension.
    EXPECT_EQ(extension_refusal(c.out, c.driver, c.own), c.refusal) << c.out << " " << c.driver;
  }
}

// Another output of the same run may not take a name the export could
// write, however the folder is spelt.
TEST(ExportNames, TheCommandLineKnowsEveryNameAnExportMayWrite) {
  ScratchDir dir;
  // The link lies in the folder and leads back to it, so d/link/map.dbf and d/map.dbf are one file
  // under two names.
  ASSERT_EQ(::symlink(dir.path().c_str(), dir.file("link").c_str()), 0);
  // A reference into dir, which therefore has to live as long as the cases are built and checked.
  const std::string& d = dir.path();
  const struct {
    std::string out;
    std::string name;
    bool may_write;
  } cases[] = {
      {"map.shp", "map.dbf", true},
      {"map.shp", "map_names.cpg", true},
      {"map.gpkg", "map.gpkg", true},
      {"map.gpkg", "map_names.gpkg", true},
      {"map.gpkg", "./map.shx", true},
      {"map.csv", "map.CSVT", true},
      {"MAP.SHP", "MAP.prj", true},
      {"map.gpkg", "map.shp", true},
      {d + "/map.shp", d + "/link/map.dbf", true},
      {d + "/x/../map.shp", d + "//map.dbf", true},
      {"map.gpkg", "other.gpkg", false},
      {"map.gpkg", "map.svg", false},
      {"map.gpkg", "MAP.gpkg", false},
      {"map.gpkg", "map_names_names.gpkg", false},
      {d + "/map.shp", d + "/no-such-folder/map.dbf", false},
      {"", "map.dbf", false},
      {"map.shp", "", false},
  };
  for (const auto& c : cases) {
    // The names of all formats count, not just those of OUT's own: map.gpkg also blocks map.shx.
    // An extension matches in either case but a stem only as spelt, so map.CSVT is blocked and
    // MAP.gpkg is not. The folder x is never made, so x/.. has to be resolved in the text. A
    // folder that does not exist matches nothing, nor does an empty name.
    EXPECT_EQ(export_could_write(c.out, c.name), c.may_write) << c.out << " " << c.name;
  }
}

TEST(ExportNames, NamePieces) {
  const struct {
    const char* path;
    const char* last;
    const char* folder;
    // Differs from the prefix in being a path that can be opened: no prefix gives ".", "x//" gives
    // "x", and the root stays "/".
    const char* folder_to_open;
    const char* extension;
    const char* stem;
    // Worked out from the text alone. If b in ./a//b/../c.x were a symbolic link, the system could
    // reach another file than a/c.x.
    const char* normal;
  } cases[] = {
      {"a/b.shp", "b.shp", "a/", "a", ".shp", "b", "a/b.shp"},
      {"b.tar.gz", "b.tar.gz", "", ".", ".gz", "b.tar", "b.tar.gz"},
      {".prj", ".prj", "", ".", "", ".prj", ".prj"},
      {"dir.d/file", "file", "dir.d/", "dir.d", "", "file", "dir.d/file"},
      {"a.", "a.", "", ".", ".", "a", "a."},
      {"./a//b/../c.x", "c.x", "./a//b/../", "./a//b/..", ".x", "c", "a/c.x"},
      {"/../x", "x", "/../", "/..", "", "x", "/x"},
      {"a/..", "..", "a/", "a", "", "..", "."},
      {"../a", "a", "../", "..", "", "a", "../a"},
      {"/", "", "/", "/", "", "", "/"},
      {"x//y.z", "y.z", "x//", "x", ".z", "y", "x/y.z"},
      {"//y", "y", "//", "/", "", "y", "/y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(last_component(c.path), c.last) << c.path;
    // Prefix and last component joined give the path back unchanged, doubled slashes included.
    EXPECT_EQ(folder_prefix(c.path), c.folder) << c.path;
    EXPECT_EQ(folder_of(c.path), c.folder_to_open) << c.path;
    // A dot that begins the name starts no extension, so .prj and ".." have none, while "a." has
    // the extension ".". Stem and extension joined give the last component back.
    EXPECT_EQ(extension_part(c.path), c.extension) << c.path;
    EXPECT_EQ(stem_part(c.path), c.stem) << c.path;
    EXPECT_EQ(lexically_normal_path(c.path), c.normal) << c.path;
  }
  EXPECT_EQ(replace_extension("a/b.shp", ".dbf"), "a/b.dbf");
  // The dot belongs to the folder, so the new extension is added to b instead of replacing
  // everything from ".d" on.
  EXPECT_EQ(replace_extension("a.d/b", ".csvt"), "a.d/b.csvt");
}

// Leaves out the entry's last value; in the case that gives 2 there, the check reports that the
// file has another name as well.
FolderEntry regular(const char* name) {
  return {name, FileKind::kRegular, false, 1};
}

TEST(ExportNames, WhatTheHelperLeftIsCheckedBeforeItIsPublished) {
  const ExportPlan shapefile = plan_export("out/map.shp", "");
  // The six files due in every export of this plan; map.prj is missing because it is due only with
  // an SRS. Entries carry bare names, while the plan's begin with out/.
  const std::vector<FolderEntry> parts = {regular("map.shp"),       regular("map.shx"),
                                          regular("map.dbf"),       regular("map.cpg"),
                                          regular("map_names.dbf"), regular("map_names.cpg")};
  // Works on a copy, so parts stays the same for the cases that follow.
  const auto with = [&parts](std::vector<FolderEntry> more) {
    std::vector<FolderEntry> all = parts;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const auto without = [&parts](const std::string& name) {
    std::vector<FolderEntry> all = parts;
    // Removes by name from the copy, which leaves a folder in which one due file was not written.
    std::erase_if(all, [&name](const FolderEntry& e) { return e.name == name; });
    return all;
  };
  // In the plan's order and with its folder, as the check is to return them.
  const std::vector<std::string> written = {"out/map.shp",       "out/map.shx",
                                            "out/map.dbf",       "out/map.cpg",
                                            "out/map_names.dbf", "out/map_names.cpg"};
  const struct {
    std::vector<FolderEntry> entries;
    bool with_srs;
    // Empty when the entries pass.
    std::string fault;
  } cases[] = {
      {parts, false, ""},
      {with({regular("map.prj")}), true, ""},
      {with({regular("map.prj")}), false,
       "left out/map.prj, which an export without --srs has not"},
      {parts, true, "ended as if it had exported, but did not write out/map.prj"},
      {without("map.shx"), false, "ended as if it had exported, but did not write out/map.shx"},
      {without("map_names.cpg"), false,
       "ended as if it had exported, but did not write out/map_names.cpg"},
      {{}, false, "ended as if it had exported, but did not write out/map.shp"},
      {with({regular("map.shp.xml")}), false,
       "left out/map.shp.xml, which is not a file of this export"},
      {with({regular("MAP.SHP")}), false, "left out/MAP.SHP, which is not a file of this export"},
      {with({{"map.prj", FileKind::kFolder, false, 0}}), true,
       "left out/map.prj, which is not a regular file"},
      {with({{"map.prj", FileKind::kOther, true, 0}}), true,
       "left out/map.prj, which is not a regular file"},
      {with({{"map.prj", FileKind::kRegular, false, 0, 2}}), true,
       "left out/map.prj, which has another name as well"},
      {with({{"\x1b", FileKind::kRegular, false, 0}}), false,
       "left out/\\x1b, which is not a file of this export"},
  };
  for (const auto& c : cases) {
    const StagedCheck check = check_staged(shapefile, c.with_srs, c.entries);
    // One fault is reported even when several apply: an empty folder names only out/map.shp, the
    // first file due. The fault gives the file under OUT's folder with control bytes escaped.
    EXPECT_EQ(check.fault, c.fault);
    if (c.fault.empty()) {
      std::vector<std::string> expected = written;
      if (c.with_srs) {
        // Index 3 is the place after .shp, .shx and .dbf, where the plan has the .prj.
        expected.insert(expected.begin() + 3, "out/map.prj");
      }
      // The order comes from the plan and not from the folder: map.prj is the last of the entries
      // but the fourth name written.
      EXPECT_EQ(check.written, expected);
    }
  }
}

}  // namespace
