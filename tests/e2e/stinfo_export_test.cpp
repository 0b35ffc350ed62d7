// stinfo --export, read back with GDAL itself and with GDAL's own programs
// (ogrinfo, ogr2ogr, the GeoPackage validator): both layers of the sample
// and of a file of the largest size in GeoPackage, GeoJSON, Shapefile and
// CSV, a known segment's geometry and every field with its type, Latin-1
// names, null address fields, the metadata, the coordinate system; which
// files an export may replace; the failures, full disks and signals; and
// the export helper, found beside stinfo or in its installed folder, and
// refused when it is missing, broken or of another build.

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <sys/wait.h>

#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "street_file_builder.h"
#include "support/help_words.h"
#include "support/program_process.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

struct Closer {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

Dataset open_vector(const std::string& path) {
  GDALAllRegister();
  return Dataset(GDALDataset::FromHandle(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
}

ProgramRun stinfo(const ScratchDir& dir, const std::vector<std::string>& args) {
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

int shell(const ScratchDir& dir, const std::string& command, std::string* out = nullptr) {
  const ProgramRun run = run_program_args("/bin/sh", dir.path(), {"-c", command});
  if (out != nullptr) {
    *out = run.out;
  }
  return run.status;
}

// The feature whose "segment" (or "name_index") field is value.
std::unique_ptr<OGRFeature> feature_where(OGRLayer* layer, const char* field, int value) {
  layer->ResetReading();
  for (OGRFeature* f = layer->GetNextFeature(); f != nullptr; f = layer->GetNextFeature()) {
    std::unique_ptr<OGRFeature> feature(f);
    if (feature->GetFieldAsInteger(field) == value) {
      return feature;
    }
  }
  return nullptr;
}

// GDAL's validator of the GeoPackage requirements, run with the Python
// that has GDAL's bindings.
void expect_valid_geopackage(const std::string& path) {
  const ProgramRun run = run_program_args("/usr/bin/python3", ".", {VALIDATE_GPKG, path});
  EXPECT_EQ(run.status, 0) << path << ": " << run.out << run.err;
}

// An export that was written, opened; a GeoPackage is first checked by
// the validator, as every one the tests write.
Dataset open_export(const std::string& path) {
  if (path.size() > 5 && path.substr(path.size() - 5) == ".gpkg") {
    expect_valid_geopackage(path);
  }
  return open_vector(path);
}

// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string text_of(const std::string& path) {
  const Bytes bytes = read_whole_file(path);
  return {bytes.begin(), bytes.end()};
}

// Before a shell command that runs the programs under strace: a sanitizer
// build's leak check cannot work under ptrace, and is left out there.
const std::string kUnderStrace = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";

// The attribute fields; GDAL also shows a CSV's geometry column as one.
std::vector<std::string> field_names(OGRLayer* layer) {
  std::vector<std::string> names;
  OGRFeatureDefn* definition = layer->GetLayerDefn();
  for (int i = 0; i < definition->GetFieldCount(); ++i) {
    if (!EQUAL(definition->GetFieldDefn(i)->GetNameRef(), "WKT")) {
      names.emplace_back(definition->GetFieldDefn(i)->GetNameRef());
    }
  }
  return names;
}

struct FormatCase {
  const char* out;
  const char* names_file;      // where the street names are
  const char* segments_layer;  // the layer names a one-layer file gives
  const char* names_layer;
  bool empty_text_is_null;         // a DBF cannot tell an empty text from none
  std::vector<std::string> files;  // every file the export writes
};

const FormatCase kFormats[] = {
    {"map.gpkg", "map.gpkg", "segments", "street_names", false, {"map.gpkg"}},
    {"map.geojson",
     "map_names.geojson",
     "segments",
     "street_names",
     false,
     {"map.geojson", "map_names.geojson"}},
    {"map.shp",
     "map_names.dbf",
     "map",
     "map_names",
     true,
     {"map.cpg", "map.dbf", "map.shp", "map.shx", "map_names.cpg", "map_names.dbf"}},
    {"map.csv",
     "map_names.csv",
     "map",
     "map_names",
     false,
     {"map.csv", "map.csvt", "map_names.csv", "map_names.csvt"}},
    // A DOS-era name: the parts take the case the user gave the extension.
    {"MAP.SHP",
     "MAP_names.DBF",
     "MAP",
     "MAP_names",
     true,
     {"MAP.CPG", "MAP.DBF", "MAP.SHP", "MAP.SHX", "MAP_names.CPG", "MAP_names.DBF"}},
};

// The one schema of every format, no name longer than ten characters.
const std::vector<std::string> kOldFields = {"segment", "kind", "subkind", "carried_wd", "first",
                                             "second",  "tag1", "tag2",    "tag3"};

TEST(StreetExport, TheSampleInEachFormatReadBackWithGdal) {
  for (const FormatCase& c : kFormats) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    const ProgramRun run = stinfo(dir, {"--export", c.out, "springfield.st"});
    ASSERT_EQ(run.status, 0) << c.out << ": " << run.err;
    EXPECT_EQ(run.out, "");
    // Readers take GeoJSON without a system as WGS 84 degrees.
    EXPECT_EQ(run.err, std::string(c.out) == "map.geojson"
                           ? "stinfo: map.geojson: note: programs that read GeoJSON take "
                             "coordinates without a coordinate system as WGS 84 degrees, which "
                             "map units are not; give one with --srs, or export to a GeoPackage "
                             "(.gpkg), which keeps map units as they are\n"
                           : "")
        << c.out;
    std::vector<std::string> expected = c.files;
    expected.emplace_back("springfield.st");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir.path()), expected) << c.out;
    const Dataset segments = open_export(dir.file(c.out));
    ASSERT_TRUE(segments) << c.out;
    OGRLayer* layer = segments->GetLayerByName(c.segments_layer);
    ASSERT_NE(layer, nullptr) << c.out;
    EXPECT_EQ(layer->GetFeatureCount(), 50) << c.out;
    EXPECT_EQ(field_names(layer), kOldFields) << c.out;
    // --help names the fields read back, in their order.
    std::string listed = "layer segments:";
    for (const std::string& field : field_names(layer)) {
      listed += (field == "first" ? ", then " : listed.back() == ':' ? " " : ", ") + field;
    }
    EXPECT_NE(unwrapped(stinfo(dir, {"--help"}).out).find(listed + " (old file)"),
              std::string::npos)
        << listed;
    // Numbers are numbers in every format, CSV included.
    for (const char* field : {"segment", "kind", "first", "second"}) {
      EXPECT_EQ(layer->GetLayerDefn()
                    ->GetFieldDefn(layer->GetLayerDefn()->GetFieldIndex(field))
                    ->GetType(),
                OFTInteger)
          << c.out << " " << field;
    }
    // Segment 0: the first avenue's first block, attributes 0x0101, old
    // range 100 to 198, tags "N", "" and "AVE".
    const auto s = feature_where(layer, "segment", 0);
    ASSERT_TRUE(s) << c.out;
    const auto* line = dynamic_cast<const OGRLineString*>(s->GetGeometryRef());
    ASSERT_NE(line, nullptr) << c.out;
    ASSERT_EQ(line->getNumPoints(), 2);
    EXPECT_EQ(line->getX(0), 12000);
    EXPECT_EQ(line->getY(0), 12000);
    EXPECT_EQ(line->getX(1), 12000);
    EXPECT_EQ(line->getY(1), 12400);
    EXPECT_EQ(s->GetFieldAsInteger("kind"), 1);
    EXPECT_EQ(s->GetFieldAsInteger("subkind"), 1);
    EXPECT_EQ(s->GetFieldAsInteger("carried_wd"), 0);
    EXPECT_EQ(s->GetFieldAsInteger("first"), 100);
    EXPECT_EQ(s->GetFieldAsInteger("second"), 198);
    EXPECT_STREQ(s->GetFieldAsString("tag1"), "N");
    EXPECT_EQ(s->IsFieldNull(s->GetFieldIndex("tag2")), c.empty_text_is_null) << c.out;
    EXPECT_STREQ(s->GetFieldAsString("tag2"), "");
    EXPECT_STREQ(s->GetFieldAsString("tag3"), "AVE");
    // Segment 49, the footpath: kind 2, carried word 0.
    EXPECT_EQ(feature_where(layer, "segment", 49)->GetFieldAsInteger("kind"), 2);

    const Dataset names = open_vector(dir.file(c.names_file));
    ASSERT_TRUE(names) << c.names_file;
    OGRLayer* names_layer = names->GetLayerByName(c.names_layer);
    ASSERT_NE(names_layer, nullptr) << c.names_file;
    EXPECT_EQ(names_layer->GetFeatureCount(), 11);
    EXPECT_STREQ(feature_where(names_layer, "name_index", 5)->GetFieldAsString("name"),
                 "JACKSON AVE");

    std::string info;
    EXPECT_EQ(shell(dir, std::string("ogrinfo -al -so ") + c.out, &info), 0) << c.out;
    EXPECT_NE(info.find("Feature Count: 50"), std::string::npos) << info;
    // A filter on a number works only where the field is a number.
    EXPECT_EQ(shell(dir, std::string("ogrinfo -al -q -where 'segment=49' ") + c.out, &info), 0)
        << c.out << ": " << info;
    EXPECT_EQ(shell(dir, std::string("ogrinfo -al -so ") + c.names_file, &info), 0);
    EXPECT_NE(info.find("Feature Count: 11"), std::string::npos) << info;
  }
}

TEST(StreetExport, ASetWithAddressesMissingHasNullFields) {
  ScratchDir dir;
  V2StreetFile f;
  f.segments = {{100, 300, 200, 400, 7, 0x0302}, {-5, 10, -20, 30, 9, 0xF0F0}};
  f.addresses = {{100, "N", 198, "X", " S T"}};  // none for segment 1
  f.names = {"\xC4PPELGATAN"};                   // Ä in Latin-1
  write_whole_file(dir.file("two.st"), build_v2_street_file(f));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "two\nnew\n").status, 0);
  ASSERT_EQ(stinfo(dir, {"--export", "new.gpkg", "new"}).status, 0);
  const Dataset d = open_export(dir.file("new.gpkg"));
  ASSERT_TRUE(d);
  OGRLayer* layer = d->GetLayerByName("segments");
  ASSERT_NE(layer, nullptr);
  const auto first = feature_where(layer, "segment", 0);
  ASSERT_TRUE(first);
  // Old 100..198 becomes left 101..198 and right 102..199; flags 0x033B.
  EXPECT_EQ(first->GetFieldAsInteger("kind"), 11);
  EXPECT_EQ(first->GetFieldAsInteger("subkind"), 3);
  EXPECT_EQ(first->GetFieldAsInteger("carried_wd"), 7);
  EXPECT_EQ(first->GetFieldAsInteger("left_from"), 101);
  EXPECT_EQ(first->GetFieldAsInteger("left_to"), 198);
  EXPECT_EQ(first->GetFieldAsInteger("right_from"), 102);
  EXPECT_EQ(first->GetFieldAsInteger("right_to"), 199);
  EXPECT_STREQ(first->GetFieldAsString("left_tag1"), "N");
  EXPECT_STREQ(first->GetFieldAsString("right_tag1"), "N");
  EXPECT_STREQ(first->GetFieldAsString("left_tag3"), "ST");
  EXPECT_STREQ(first->GetFieldAsString("right_tag3"), "ST");
  const auto second = feature_where(layer, "segment", 1);
  ASSERT_TRUE(second);
  for (const char* field : {"left_from", "left_to", "right_from", "right_to", "left_tag1",
                            "right_tag1", "left_tag3", "right_tag3"}) {
    EXPECT_TRUE(second->IsFieldNull(second->GetFieldIndex(field))) << field;
  }
  OGRLayer* names = d->GetLayerByName("street_names");
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(feature_where(names, "name_index", 0)->GetFieldAsString("name"),
               "\xC3\x84PPELGATAN");
}

// Both versions, with and without a coordinate system: every GeoPackage
// passes GDAL's validator, and the layer says which system it has.
TEST(StreetExport, GeoPackagesOfBothVersionsAreValidWithAndWithoutSrs) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "springfield\nspring3\n").status, 0);
  for (const char* input : {"springfield.st", "spring3"}) {
    for (const char* srs : {"", "EPSG:3857"}) {
      const std::string out = std::string(input) + (*srs == '\0' ? ".plain" : ".web") + ".gpkg";
      std::vector<std::string> args = {"--export", out, input};
      if (*srs != '\0') {
        args.insert(args.end(), {"--srs", srs});
      }
      const ProgramRun run = stinfo(dir, args);
      ASSERT_EQ(run.status, 0) << out << ": " << run.err;
      expect_valid_geopackage(dir.file(out));
      const Dataset d = open_vector(dir.file(out));
      ASSERT_TRUE(d) << out;
      EXPECT_STREQ(d->GetMetadataItem("TITLE"), "Springfield Heights - downtown grid");
      EXPECT_STREQ(d->GetMetadataItem("P1"), "0.25");
      const OGRSpatialReference* system = d->GetLayerByName("segments")->GetSpatialRef();
      ASSERT_NE(system, nullptr) << out;
      if (*srs == '\0') {
        EXPECT_STREQ(system->GetName(), "Undefined Cartesian SRS") << out;
      } else {
        EXPECT_STREQ(system->GetAuthorityCode(nullptr), "3857") << out;
      }
    }
  }
  // GDAL's own converter takes our GeoPackage as it takes any.
  EXPECT_EQ(shell(dir, "ogr2ogr -f GeoJSON copy.geojson springfield.st.plain.gpkg segments"), 0);
  std::string info;
  EXPECT_EQ(shell(dir, "ogrinfo -al -so copy.geojson", &info), 0);
  EXPECT_NE(info.find("Feature Count: 50"), std::string::npos) << info;
}

// Names and tags with bytes 128-255 come back as their Latin-1 characters:
// a Shapefile says so twice, in its .cpg (many programs read only that)
// and in the DBF's language byte (0x57, ISO-8859-1); either one alone is
// enough for GDAL. A tag that looks like a number stays a text in CSV.
TEST(StreetExport, Latin1TextsAndNumericTagsReadBack) {
  V2StreetFile f;
  f.segments = {{0, 10, 0, 10, 0, 0x0101}};
  f.addresses = {{100, "\xC4", 198, "", "007"}};
  f.names = {"\xC4PPEL \xE9T\xC9 \xFF\xA0\xBF"};
  const std::string utf8_name = "\xC3\x84PPEL \xC3\xA9T\xC3\x89 \xC3\xBF\xC2\xA0\xC2\xBF";
  ScratchDir dir;
  write_whole_file(dir.file("latin.st"), build_v2_street_file(f));
  for (const char* out : {"map.shp", "map.csv"}) {
    ASSERT_EQ(stinfo(dir, {"--export", out, "latin.st"}).status, 0) << out;
  }
  EXPECT_EQ(text_of(dir.file("map.cpg")), "ISO-8859-1");
  EXPECT_EQ(text_of(dir.file("map_names.cpg")), "ISO-8859-1");
  const auto name_of = [&](const std::string& file, const char* layer) {
    const Dataset d = open_vector(dir.file(file));
    EXPECT_TRUE(d) << file;
    if (!d) {
      return std::string();
    }
    return std::string(
        feature_where(d->GetLayerByName(layer), "name_index", 0)->GetFieldAsString("name"));
  };
  EXPECT_EQ(name_of("map_names.dbf", "map_names"), utf8_name);
  EXPECT_EQ(name_of("map_names.csv", "map_names"), utf8_name);
  // Byte 29 of a DBF header is its language byte.
  Bytes dbf = read_whole_file(dir.file("map_names.dbf"));
  ASSERT_GT(dbf.size(), 29U);
  EXPECT_EQ(dbf[29], 0x57);
  dbf[29] = 0;  // now only the .cpg tells
  write_whole_file(dir.file("map_names.dbf"), dbf);
  EXPECT_EQ(name_of("map_names.dbf", "map_names"), utf8_name);
  std::filesystem::remove(dir.file("map_names.cpg"));
  EXPECT_NE(name_of("map_names.dbf", "map_names"), utf8_name);  // the check can fail

  const Dataset csv = open_vector(dir.file("map.csv"));
  ASSERT_TRUE(csv);
  OGRLayer* layer = csv->GetLayerByName("map");
  const auto s = feature_where(layer, "segment", 0);
  ASSERT_TRUE(s);
  EXPECT_STREQ(s->GetFieldAsString("tag1"), "\xC3\x84");
  EXPECT_STREQ(s->GetFieldAsString("tag3"), "007");
  EXPECT_EQ(
      layer->GetLayerDefn()->GetFieldDefn(layer->GetLayerDefn()->GetFieldIndex("tag3"))->GetType(),
      OFTString);
}

// A street file of the largest size: 4001 segments, 1501 names; its
// exports take long enough to be caught while they run.
Bytes largest_file() {
  V2StreetFile f;
  for (int i = 0; i < 4001; ++i) {
    const auto v = static_cast<std::int16_t>(i);
    f.segments.push_back({v, static_cast<std::int16_t>(v + 10), v, v, 0, 0x0101});
    f.addresses.push_back({i, "N", i + 8, "", "AVE"});
  }
  for (int i = 0; i < 1501; ++i) {
    f.names.push_back("STREET " + std::to_string(i));
  }
  return build_v2_street_file(f);
}

TEST(StreetExport, AFileOfTheLargestSize) {
  for (const FormatCase& c : kFormats) {
    ScratchDir dir;
    write_whole_file(dir.file("big.st"), largest_file());
    ASSERT_EQ(stinfo(dir, {"--export", c.out, "big.st"}).status, 0) << c.out;
    const Dataset segments = open_export(dir.file(c.out));
    const Dataset names = open_vector(dir.file(c.names_file));
    ASSERT_TRUE(segments && names) << c.out;
    EXPECT_EQ(segments->GetLayerByName(c.segments_layer)->GetFeatureCount(), 4001) << c.out;
    EXPECT_EQ(names->GetLayerByName(c.names_layer)->GetFeatureCount(), 1501) << c.out;
    EXPECT_EQ(feature_where(segments->GetLayerByName(c.segments_layer), "segment", 4000)
                  ->GetFieldAsInteger("second"),
              4008);
  }
}

TEST(StreetExport, FailuresLeaveNothingAndGiveStatusTwo) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  // Control bytes of a name or a text reach the terminal escaped.
  const std::string controls = "\x1b[31mRED\xc2\x9b";
  const std::string shown = "\\x1b[31mRED\\xc2\\x9b";
  // GeoJSON text sequences are in WGS 84, which a local system cannot be
  // brought into.
  const std::string seq_out = "q" + controls + ".geojsonl";
  const std::string seq = "stinfo: q" + shown +
                          ".geojsonl: the GDAL driver \"GeoJSONSeq\" is not supported for the "
                          "export: cannot copy the layers\nstinfo: GDAL says: Cannot find "
                          "coordinate operations from `";
  const std::string not_offered =
      " names no format --export writes; it writes GPKG, GeoJSON, \"ESRI Shapefile\", CSV, "
      "GeoJSONSeq or PCIDSK\nTry 'stinfo --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    std::string err;  // the start of the message
  } cases[] = {
      {{"--export", "no/such/folder/map.gpkg", "springfield.st"},
       "stinfo: no/such/folder/map.gpkg: cannot create: no such folder 'no/such/folder'\n"},
      {{"--export", "map.txt", "springfield.st"},
       "stinfo: map.txt: cannot tell the format from the extension \".txt\""},
      // Only the formats whose drivers the helper registers one by one:
      // not one GDAL lacks, nor one it has (a database connection, a
      // folder, a format that loses a layer or records, or writes files of
      // its own naming), each refused before the helper starts.
      {{"--format", "NoSuchDriver", "--export", "map.x", "springfield.st"},
       "stinfo: --format \"NoSuchDriver\"" + not_offered},
      {{"--format", "PostgreSQL", "--export", "PG:dbname=streets", "springfield.st"},
       "stinfo: --format \"PostgreSQL\"" + not_offered},
      {{"--format", "KML", "--export", "e.kml", "springfield.st"},
       "stinfo: --format \"KML\"" + not_offered},
      {{"--srs", "not a system", "--export", "map.gpkg", "springfield.st"},
       "stinfo: map.gpkg: --srs \"not a system\" is no coordinate system GDAL reads\n"},
      // Only drivers that write files, not a folder.
      {{"--format", "ESRI Shapefile", "--export", "shapes", "springfield.st"},
       "stinfo: shapes: the GDAL driver \"ESRI Shapefile\" is not supported for the export: it "
       "writes a folder"},
      // A CSV named other than .csv: GDAL makes a folder of that name,
      // refused before anything is written.
      {{"--format", "CSV", "--export", "b.txt", "springfield.st"},
       "stinfo: b.txt: the GDAL driver \"CSV\" is not supported for the export: it writes a "
       "folder"},
      // Readers find a Shapefile's parts as .shp or .SHP only.
      {{"--export", "map.Shp", "springfield.st"},
       "stinfo: map.Shp: a Shapefile's name ends in .shp or .SHP, not \".Shp\"\n"},
      {{"--export", "x" + controls, "springfield.st"},
       "stinfo: x" + shown + ": cannot tell the format from the extension \"\""},
      {{"--srs", controls, "--export", "x.gpkg", "springfield.st"},
       "stinfo: x.gpkg: --srs \"" + shown + "\" is no coordinate system GDAL reads\n"},
      {{"--format", controls, "--export", "x.gpkg", "springfield.st"},
       "stinfo: --format \"" + shown + "\"" + not_offered},
      // GDAL's own text after stinfo's.
      {{"--srs", "LOCAL_CS[\"x\"]", "--format", "GeoJSONSeq", "--export", seq_out,
        "springfield.st"},
       seq},
      // A name that says another format than the one --format names.
      {{"--format", "GeoJSON", "--export", "x.gpkg", "springfield.st"},
       "stinfo: x.gpkg: .gpkg is the extension of GPKG files, not of \"GeoJSON\"'s; name the "
       "export .geojson\n"},
      {{"--format", "ESRI Shapefile", "--export", "x.CSV", "springfield.st"},
       "stinfo: x.CSV: .CSV is the extension of CSV files, not of \"ESRI Shapefile\"'s; name "
       "the export .shp\n"},
      {{"--format", "GeoJSONSeq", "--export", "x.json", "springfield.st"},
       "stinfo: x.json: .json is the extension of GeoJSON files, not of \"GeoJSONSeq\"'s; name "
       "the export without it\n"},
      // Never the input itself, even with --overwrite: the helper knows it
      // by the descriptor it read it from.
      {{"--overwrite", "--format", "GeoJSON", "--export", "springfield.st", "springfield.st"},
       "stinfo: springfield.st: cannot write the export: it is an input of this run\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = stinfo(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0U) << run.err;
    EXPECT_EQ(run.err.find_first_of("\x1b\x9b"), std::string::npos) << run.err;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"springfield.st"}) << c.err;
  }
  EXPECT_EQ(read_whole_file(dir.file("springfield.st")), read_whole_file(SAMPLE_FILE));
  // --format names the driver whatever the extension; with a system,
  // GeoJSON needs no note.
  const ProgramRun txt = stinfo(
      dir, {"--srs", "EPSG:3857", "--format", "GeoJSON", "--export", "map.txt", "springfield.st"});
  EXPECT_EQ(txt.status, 0);
  EXPECT_EQ(txt.err, "");
  EXPECT_TRUE(open_vector(dir.file("map.txt")));
}

// Every file an export would write counts as OUT: any one of them there
// already makes the export refuse, leaving it as it was, unless
// --overwrite. A file the export never writes is never touched, not even
// by --overwrite.
TEST(StreetExport, WhatAnExportMayReplace) {
  const struct {
    const char* out;
    std::vector<const char*> parts;
  } cases[] = {
      {"map.shp",
       {"map.shp", "map.shx", "map.dbf", "map.prj", "map.cpg", "map_names.dbf", "map_names.cpg"}},
      // A .prj beside a CSV is read as its system, with --srs or not.
      {"map.csv", {"map.csv", "map.csvt", "map.prj", "map_names.csv", "map_names.csvt"}},
      {"map.geojson", {"map.geojson", "map_names.geojson"}},
      {"MAP.SHP",
       {"MAP.SHP", "MAP.SHX", "MAP.DBF", "MAP.PRJ", "MAP.CPG", "MAP_names.DBF", "MAP_names.CPG"}},
  };
  for (const auto& c : cases) {
    for (const char* part : c.parts) {
      ScratchDir dir;
      write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
      write_text_file(dir.file(part), "the user's own");
      const ProgramRun run = stinfo(dir, {"--export", c.out, "springfield.st"});
      EXPECT_EQ(run.status, 2) << part;
      EXPECT_EQ(run.err, std::string("stinfo: ") + part +
                             ": cannot write the export: it exists (--overwrite replaces it)\n");
      EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{part, "springfield.st"}));
      EXPECT_EQ(text_of(dir.file(part)), "the user's own");
    }
  }
  // A reader of MAP.SHP takes MAP.shx or MAP.dbf before MAP.SHX or
  // MAP.DBF: a file under such a name, another Shapefile's part, makes the
  // export refuse, and even --overwrite leaves it as it is.
  for (const char* shadow : {"MAP.shp", "MAP.shx", "MAP.dbf", "MAP.prj", "MAP_names.dbf"}) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    write_text_file(dir.file(shadow), "the user's own");
    for (const bool overwrite : {false, true}) {
      std::vector<std::string> args = {"--export", "MAP.SHP", "springfield.st"};
      if (overwrite) {
        args.emplace_back("--overwrite");
      }
      const ProgramRun run = stinfo(dir, args);
      EXPECT_EQ(run.status, 2) << shadow;
      EXPECT_EQ(run.err, std::string("stinfo: MAP.SHP: ") + shadow +
                             " beside it would be read in place of the export's own part; "
                             "rename or remove it (--overwrite leaves it alone)\n");
      EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{shadow, "springfield.st"}));
      EXPECT_EQ(text_of(dir.file(shadow)), "the user's own");
    }
  }
  // Which names each format writes is a table in process
  // (export_names_test); here one run shows that the files it leaves out
  // are never touched.
  for (const char* out : {"map.csv"}) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    for (const char* user : {"map.dbf", "map.shx"}) {
      write_text_file(dir.file(user), "the user's own");
    }
    ASSERT_EQ(stinfo(dir, {"--export", out, "springfield.st"}).status, 0) << out;
    ASSERT_EQ(stinfo(dir, {"--overwrite", "--export", out, "springfield.st"}).status, 0) << out;
    EXPECT_TRUE(open_export(dir.file(out))) << out;
    // A failed export with --overwrite (no such system) touches none either.
    EXPECT_EQ(
        stinfo(dir, {"--overwrite", "--srs", "bad", "--export", out, "springfield.st"}).status, 2);
    for (const char* user : {"map.dbf", "map.shx"}) {
      EXPECT_EQ(text_of(dir.file(user)), "the user's own") << out << " " << user;
    }
  }
  // An export without a coordinate system over one with it: the earlier
  // .prj, which would describe the new files wrongly, goes with the rest.
  for (const char* out : {"map.shp", "map.csv"}) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    ASSERT_EQ(stinfo(dir, {"--srs", "EPSG:3857", "--export", out, "springfield.st"}).status, 0);
    ASSERT_TRUE(file_present(dir.file("map.prj"))) << out;
    ASSERT_EQ(stinfo(dir, {"--overwrite", "--export", out, "springfield.st"}).status, 0);
    EXPECT_FALSE(file_present(dir.file("map.prj"))) << out;
    const Dataset d = open_export(dir.file(out));
    ASSERT_TRUE(d) << out;
    EXPECT_EQ(d->GetLayer(0)->GetSpatialRef(), nullptr) << out;
  }
}

// stinfo runs its export helper from beside itself or from where
// cmake --install puts it (libexec/v2to3 beside bin); a copy of stinfo in a
// scratch folder finds the helper that lies there. Whatever is wrong with
// the helper ends the export with a message naming it and status 2, never
// a signal of stinfo's own, and leaves nothing; every other output works
// without it.
TEST(StreetExport, TheHelperIsFoundAndABrokenOneIsRefused) {
  const std::string helper = STINFO_EXPORT_HELPER;
  // Half of the program without its debugging sections, which would
  // otherwise be all that is cut.
  const std::string cut_half =
      "strip -o whole " + helper + " && head -c $(($(stat -c %s whole) / 2)) whole";
  const struct {
    const char* where;  // of the helper, in the scratch folder; stinfo is at bin/stinfo
    std::string make;   // run in the scratch folder to make it; empty: no helper
    const char* fault;  // the end of the message; null: the export works
  } cases[] = {
      {"bin/stinfo-gdal-export", "", "stinfo-gdal-export, which is not installed"},
      {"bin/stinfo-gdal-export", "cp " + helper + " bin/", nullptr},
      {"libexec/v2to3/stinfo-gdal-export", "cp " + helper + " libexec/v2to3/", nullptr},
      // A cut program may be refused by the kernel or crash in the loader.
      {"bin/stinfo-gdal-export",
       "head -c 4096 " + helper + " >bin/stinfo-gdal-export && chmod +x bin/*", " "},
      {"bin/stinfo-gdal-export", cut_half + " >bin/stinfo-gdal-export && chmod +x bin/*", " "},
      {"bin/stinfo-gdal-export", "cp " + helper + " bin/ && chmod a-x bin/stinfo-gdal-export",
       "cannot be started: it is not executable"},
      {"bin/stinfo-gdal-export",
       "printf '#!/bin/sh\\nkill -SEGV $$\\n' >bin/stinfo-gdal-export && chmod +x bin/*",
       "crashed (Segmentation fault)"},
      // The helper says it is of another build (the real one's refusal is
      // tested below), or claims an export it did not write in full.
      {"bin/stinfo-gdal-export",
       "printf '#!/bin/sh\\nexit 3\\n' >bin/stinfo-gdal-export && chmod +x bin/*",
       "is not from this build of stinfo; reinstall stinfo"},
      {"bin/stinfo-gdal-export",
       "printf '#!/bin/sh\\nexit 0\\n' >bin/stinfo-gdal-export && chmod +x bin/*",
       "ended as if it had exported, but did not write map.gpkg\n"},
      {"bin/stinfo-gdal-export",
       "printf '#!/bin/sh\\necho x >/proc/self/fd/3/map.gpkg\\necho y >/proc/self/fd/3/map.txt\\n' "
       ">bin/stinfo-gdal-export && chmod +x bin/*",
       "left map.txt, which is not a file of this export\n"},
      {"bin/stinfo-gdal-export",
       "printf '#!/bin/sh\\nmkdir /proc/self/fd/3/map.gpkg\\n' >bin/stinfo-gdal-export && chmod +x "
       "bin/*",
       "left map.gpkg, which is not a regular file\n"},
      // Run only from a place nobody else may change.
      {"bin/stinfo-gdal-export", "cp " + helper + " bin/ && chmod g+w bin/stinfo-gdal-export",
       "is not run: "},
      {"bin/stinfo-gdal-export", "cp " + helper + " bin/ && chmod o+w bin",
       "may be written by other users than root and you\n"},
      {"libexec/v2to3/stinfo-gdal-export", "cp " + helper + " libexec/v2to3/ && chmod 777 libexec",
       "is not run: "},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    std::string setup = "mkdir -p bin libexec/v2to3 && cp " STINFO_PROGRAM " bin/";
    if (!c.make.empty()) {
      setup += " && " + c.make;
    }
    ASSERT_EQ(shell(dir, setup), 0) << setup;
    const ProgramRun run = run_program_args(dir.file("bin/stinfo"), dir.path(),
                                            {"--export", "map.gpkg", "springfield.st"});
    if (c.fault == nullptr) {
      EXPECT_EQ(run.status, 0) << c.make << ": " << run.err;
      EXPECT_TRUE(open_export(dir.file("map.gpkg"))) << c.make;
      continue;
    }
    EXPECT_EQ(run.status, 2) << c.make << ": " << run.err;
    const std::string named = c.make.empty()
                                  ? "stinfo: map.gpkg: export needs the export helper "
                                  : "stinfo: map.gpkg: the export helper " + dir.file(c.where);
    EXPECT_EQ(run.err.rfind(named, 0), 0U) << run.err;
    EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
    EXPECT_FALSE(file_present(dir.file("map.gpkg"))) << c.make;
    EXPECT_EQ(
        run_program_args(dir.file("bin/stinfo"), dir.path(), {"--json", "springfield.st"}).status,
        0)
        << c.make;
    // --help tells of a missing helper, not of one that is there but broken.
    const ProgramRun help = run_program_args(dir.file("bin/stinfo"), dir.path(), {"--help"});
    EXPECT_EQ(unwrapped(help.out).find("needs the export helper") != std::string::npos,
              c.make.empty())
        << c.make;
  }
}

bool holds_private_folder(const std::string& folder) {
  for (const std::string& name : entries(folder)) {
    if (name.rfind(".stinfo-", 0) == 0) {
      return true;
    }
  }
  return false;
}

// A script that starts stinfo with args in place of itself, for a run
// watched while it works.
std::string stinfo_script(const ScratchDir& dir, const std::string& args) {
  write_text_file(dir.file("run.sh"), "#!/bin/sh\nexec " STINFO_PROGRAM " " + args + "\n");
  EXPECT_EQ(shell(dir, "chmod +x run.sh"), 0);
  return dir.file("run.sh");
}

// The pid of the one child of pid (stinfo's export helper); 0 when there
// is none.
pid_t child_of(pid_t pid) {
  const std::string path =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  if (!file_present(path)) {
    return 0;
  }
  const std::string text = text_of(path);
  return static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Runs the export of big.st into map.gpkg and, once its private folder is
// there, sends signal_number to stinfo or to its helper. Tries again when a
// run ends first; false when none could be caught, else the caught run's
// wait status and standard error.
bool signal_during_export(const ScratchDir& dir, int signal_number, bool to_helper,
                          int& wait_status, std::string& err) {
  const std::string script = stinfo_script(dir, "--export map.gpkg big.st");
  for (int attempt = 0; attempt < 20; ++attempt) {
    (void)shell(dir, "rm -f map.gpkg core");
    ProgramProcess run(script, dir.path(), "");
    EXPECT_TRUE(run.started());
    const Deadline give_up = deadline_after(std::chrono::seconds(10));
    while (!holds_private_folder(dir.path()) && std::chrono::steady_clock::now() < give_up &&
           !file_present(dir.file("map.gpkg"))) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const pid_t target = to_helper ? child_of(run.pid()) : run.pid();
    const bool caught =
        holds_private_folder(dir.path()) && target > 0 && ::kill(target, signal_number) == 0;
    EXPECT_TRUE(run.wait_for_end(deadline_after(std::chrono::seconds(20))));
    if (caught) {
      wait_status = run.wait_status();
      err = run.err();
      return true;
    }
  }
  return false;
}

// What a run caught by a signal left in its folder, beside its input and
// script: nothing, or the whole export when the signal came as its files
// were renamed into place (a signal waits until they are).
void expect_nothing_left(const ScratchDir& dir, const std::string& what) {
  std::vector<std::string> left = entries(dir.path());
  left.erase(std::remove(left.begin(), left.end(), "core"), left.end());
  if (std::find(left.begin(), left.end(), "map.gpkg") != left.end()) {
    EXPECT_TRUE(open_export(dir.file("map.gpkg"))) << what;
    left.erase(std::remove(left.begin(), left.end(), "map.gpkg"), left.end());
  }
  EXPECT_EQ(left, (std::vector<std::string>{"big.st", "run.sh"})) << what;
}

// A signal to stinfo while the helper writes: the helper removes its
// private folder, and stinfo ends by the same signal; nothing is left.
TEST(StreetExport, ASignalDuringTheExportLeavesNothing) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    ScratchDir dir;
    write_whole_file(dir.file("big.st"), largest_file());
    int status = 0;
    std::string err;
    ASSERT_TRUE(signal_during_export(dir, signal_number, false, status, err))
        << strsignal(signal_number) << ": every export ended before the signal";
    EXPECT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number) << ": " << status << err;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal_number);
    }
    expect_nothing_left(dir, strsignal(signal_number));
  }
}

// A helper that crashes while it writes cannot clean up; stinfo removes the
// private folder named after it, and says what happened, with status 2.
TEST(StreetExport, AHelperThatCrashesWhileItWritesLeavesNothing) {
  for (const int signal_number : {SIGSEGV, SIGKILL}) {
    ScratchDir dir;
    write_whole_file(dir.file("big.st"), largest_file());
    int status = 0;
    std::string err;
    ASSERT_TRUE(signal_during_export(dir, signal_number, true, status, err))
        << strsignal(signal_number) << ": every export ended before the signal";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Which signal it names may be a sanitizer's own (SIGABRT).
    EXPECT_NE(err.find("stinfo-gdal-export crashed ("), std::string::npos) << err;
    expect_nothing_left(dir, strsignal(signal_number));
  }
}

// The number of the first child of pid that appears by the deadline; 0
// when none did.
pid_t next_child_of(pid_t pid, Deadline deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    if (const pid_t child = child_of(pid); child > 0) {
      return child;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return 0;
}

// A helper killed the moment it starts, before it can do or tell anything:
// stinfo removes the private folder it made, and says what happened. Every
// round must catch the helper at work (its export of the largest file
// takes far longer than the watch takes to answer).
TEST(StreetExport, AHelperKilledAsItStartsLeavesNothing) {
  for (const int signal_number : {SIGKILL, SIGSEGV}) {
    ScratchDir dir;
    write_whole_file(dir.file("big.st"), largest_file());
    const std::string script = stinfo_script(dir, "--export map.gpkg big.st");
    for (int round = 0; round < 8; ++round) {
      const std::string what =
          std::string(strsignal(signal_number)) + ", round " + std::to_string(round);
      ProgramProcess run(script, dir.path(), "");
      ASSERT_TRUE(run.started());
      const pid_t helper = next_child_of(run.pid(), deadline_after(std::chrono::seconds(20)));
      ASSERT_GT(helper, 0) << what;
      ASSERT_EQ(::kill(helper, signal_number), 0) << what;
      ASSERT_TRUE(run.wait_for_end(deadline_after(std::chrono::seconds(20)))) << what;
      EXPECT_EQ(run.exit_status(), 2) << what << run.err();
      EXPECT_NE(run.err().find("stinfo-gdal-export crashed ("), std::string::npos) << run.err();
      (void)shell(dir, "rm -f core");
      ASSERT_EQ(entries(dir.path()), (std::vector<std::string>{"big.st", "run.sh"})) << what;
    }
  }
}

// Two exports of several files each racing for one OUT: the first rename,
// of the main file, decides, so one gives a whole Shapefile and status 0,
// the other status 2 and nothing of its own, over several rounds.
TEST(StreetExport, TwoExportsRacingForOneOut) {
  ScratchDir dir;
  write_whole_file(dir.file("big.st"), largest_file());
  const std::string script = stinfo_script(dir, "--export map.shp big.st");
  const std::vector<std::string> shapefile = {"big.st",        "map.cpg", "map.dbf",
                                              "map.shp",       "map.shx", "map_names.cpg",
                                              "map_names.dbf", "run.sh"};
  for (int round = 0; round < 5; ++round) {
    (void)shell(dir, "rm -f map.* map_names.*");
    ProgramProcess first(script, dir.path(), "");
    ProgramProcess second(script, dir.path(), "");
    ASSERT_TRUE(first.wait_for_end(deadline_after(std::chrono::seconds(20))));
    ASSERT_TRUE(second.wait_for_end(deadline_after(std::chrono::seconds(20))));
    std::vector<int> statuses = {first.exit_status(), second.exit_status()};
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 2})) << first.err() << second.err();
    EXPECT_EQ(entries(dir.path()), shapefile) << "round " << round;
    const Dataset d = open_export(dir.file("map.shp"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetLayer(0)->GetFeatureCount(), 4001);
  }
}

// After a failed export: status 2 and nothing of it left, or status 0 and
// every file whole; the user's file beside it is as it was.
// reason, when given, is the first line of the message of a failure.
void expect_whole_or_nothing(const FormatCase& c, const std::string& folder, const ProgramRun& run,
                             const std::string& what, const std::string& reason = "") {
  std::vector<std::string> left = entries(folder);
  left.erase(std::remove(left.begin(), left.end(), "keep.txt"), left.end());
  EXPECT_EQ(text_of(folder + "/keep.txt"), "the user's own") << what;
  if (run.status == 0) {
    std::vector<std::string> files = c.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(left, files) << what;
    const Dataset d = open_export(folder + "/" + c.out);
    ASSERT_TRUE(d) << what;
    EXPECT_EQ(d->GetLayerByName(c.segments_layer)->GetFeatureCount(), 4001) << what;
    return;
  }
  EXPECT_EQ(run.status, 2) << what << ": " << run.err;
  EXPECT_EQ(left, std::vector<std::string>{}) << what << ": " << run.err;
  EXPECT_EQ(run.err.rfind("stinfo: ", 0), 0U) << what << ": " << run.err;
  if (!reason.empty()) {
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), reason) << what << ": " << run.err;
  }
}

// Full file systems of a few sizes, as root on a tmpfs of its own.
TEST(StreetExport, AFullDiskGivesAWholeExportOrNone) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  ScratchDir dir;
  write_whole_file(dir.file("big.st"), largest_file());
  ASSERT_EQ(shell(dir, "mkdir disk"), 0);
  for (const FormatCase& c : kFormats) {
    for (const char* size : {"8k", "64k", "256k", "640k", "1m", "4m"}) {
      const std::string what = std::string(c.out) + " on " + size;
      ASSERT_EQ(shell(dir, std::string("mount -t tmpfs -o size=") + size + " none disk"), 0)
          << what;
      write_text_file(dir.file("disk/keep.txt"), "the user's own");
      const ProgramRun run = stinfo(dir, {"--export", std::string("disk/") + c.out, "big.st"});
      expect_whole_or_nothing(
          c, dir.file("disk"), run, what,
          "stinfo: disk/" + std::string(c.out) + ": cannot write the export: the disk is full");
      ASSERT_EQ(shell(dir, "umount disk"), 0) << what;
    }
  }
}

// A file size limit (ulimit -f, in blocks of 1 KiB here) is a failure of
// the export, not its end by SIGXFSZ.
TEST(StreetExport, AFileSizeLimitGivesAWholeExportOrNone) {
  ScratchDir dir;
  write_whole_file(dir.file("big.st"), largest_file());
  ASSERT_EQ(shell(dir, "mkdir out"), 0);
  for (const FormatCase& c : kFormats) {
    for (const char* blocks : {"4", "64", "400", "100000"}) {
      const std::string what = std::string(c.out) + " under ulimit -f " + blocks;
      write_text_file(dir.file("out/keep.txt"), "the user's own");
      const ProgramRun run = run_program_args(
          "/bin/bash", dir.path(),
          {"-c", std::string("ulimit -f ") + blocks + "; exec " STINFO_PROGRAM " --export out/" +
                     c.out + " big.st"});
      expect_whole_or_nothing(c, dir.file("out"), run, what,
                              "stinfo: out/" + std::string(c.out) +
                                  ": cannot write the export: it would pass the file size limit");
      ASSERT_EQ(shell(dir, "rm -rf out/* out/.[!.]*"), 0);
    }
  }
}

// A copy of stinfo at bin/stinfo in dir with the helper script text
// beside it, for runs of a helper made for the test.
std::string stinfo_with_helper_script(const ScratchDir& dir, const std::string& script) {
  EXPECT_EQ(shell(dir, "mkdir -p bin && cp " STINFO_PROGRAM " bin/"), 0);
  write_text_file(dir.file("bin/stinfo-gdal-export"), script);
  EXPECT_EQ(shell(dir, "chmod 755 bin/stinfo-gdal-export"), 0);
  return dir.file("bin/stinfo");
}

// What the helper left is looked at in the very folder stinfo made, not by
// its name: a look-alike folder put where OUT's folder was, holding only
// the declared file, hides nothing the helper wrote beside it.
TEST(StreetExport, WhatTheHelperLeftIsCheckedInTheFolderStinfoMade) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  const std::string program = stinfo_with_helper_script(
      dir,
      "#!/bin/sh\nd=/proc/self/fd/3\nprivate=$(basename \"$(readlink $d)\")\n"
      "echo made >$d/map.gpkg && echo made >$d/map.txt\ncd \"$(dirname \"$0\")/..\" && "
      "mv out out.real && mkdir -p \"out/$private\" && echo made >\"out/$private/map.gpkg\"\n");
  ASSERT_EQ(shell(dir, "mkdir out"), 0);
  const ProgramRun run =
      run_program_args(program, dir.path(), {"--export", "out/map.gpkg", "springfield.st"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "stinfo: out/map.gpkg: the export helper " +
                         dir.file("bin/stinfo-gdal-export") +
                         " left out/map.txt, which is not a file of this export\n");
  EXPECT_EQ(entries(dir.file("out.real")), std::vector<std::string>{});
}

// A helper that ignores every signal stinfo passes on is killed after its
// grace: stinfo ends by the signal it was sent, and leaves neither the
// helper nor its private folder.
TEST(StreetExport, AHelperThatIgnoresSignalsIsKilledAfterItsGrace) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    const std::string program = stinfo_with_helper_script(
        dir, "#!/bin/sh\ntrap '' INT TERM HUP QUIT PIPE\nexec sleep 60\n");
    ProgramProcess run(program, dir.path(), "",
                       {.args = {"--export", "map.gpkg", "springfield.st"}});
    ASSERT_TRUE(run.started());
    const pid_t helper = next_child_of(run.pid(), deadline_after(std::chrono::seconds(10)));
    ASSERT_GT(helper, 0);
    // The helper has ignored the signals once sleep runs in its place.
    const Deadline exec_seen = deadline_after(std::chrono::seconds(10));
    while (std::chrono::steady_clock::now() < exec_seen &&
           text_of("/proc/" + std::to_string(helper) + "/comm") != "sleep\n") {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(run.send_signal(signal_number));
    // Well within the helper's sleep: the grace is about 2 s.
    ASSERT_TRUE(run.wait_for_end(deadline_after(std::chrono::seconds(20))));
    EXPECT_TRUE(WIFSIGNALED(run.wait_status())) << run.wait_status() << run.err();
    if (WIFSIGNALED(run.wait_status())) {
      EXPECT_EQ(WTERMSIG(run.wait_status()), signal_number);
    }
    EXPECT_NE(::kill(helper, 0), 0) << "the helper is still there";
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"bin", "springfield.st"}));
  }
}

// A helper that another user may have put there or changed is never run:
// one owned by another user, or reached through another user's link, and
// one in a folder others may write to, up
// to the installation's prefix (the folder above bin/).
TEST(StreetExport, AHelperOthersCouldHaveChangedIsNotRun) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "giving a file to another user needs root";
  }
  const struct {
    const char* make;
    const char* fault;
  } cases[] = {
      {"chown nobody bin/stinfo-gdal-export", "bin/stinfo-gdal-export belongs to another user"},
      // Another user's link to a program of root's (or of this user's).
      {"mv bin/stinfo-gdal-export bin/real && ln -s real bin/stinfo-gdal-export && "
       "chown -h nobody bin/stinfo-gdal-export",
       "bin/stinfo-gdal-export belongs to another user"},
      // A link of this user's into a folder others may write to.
      {"mkdir bin/open && chmod 777 bin/open && mv bin/stinfo-gdal-export bin/open/real && "
       "ln -s open/real bin/stinfo-gdal-export",
       "bin/open may be written by other users than root and you\n"},
      {"chown nobody bin", "/bin belongs to another user than root or you\n"},
      {"chmod o+w bin", "/bin may be written by other users than root and you\n"},
      {"chmod g+w .", " may be written by other users than root and you\n"},
      {"chmod g+w bin/stinfo-gdal-export",
       "bin/stinfo-gdal-export may be written by other users than root and you\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    const std::string program =
        stinfo_with_helper_script(dir, "#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\nexit 0\n");
    ASSERT_EQ(shell(dir, c.make), 0) << c.make;
    const ProgramRun run =
        run_program_args(program, dir.path(), {"--export", "map.gpkg", "springfield.st"});
    EXPECT_EQ(run.status, 2) << c.make;
    EXPECT_EQ(run.err.rfind("stinfo: map.gpkg: the export helper " +
                                dir.file("bin/stinfo-gdal-export") + " is not run: ",
                            0),
              0U)
        << run.err;
    EXPECT_NE(run.err.find(c.fault), std::string::npos) << c.make << ": " << run.err;
    EXPECT_FALSE(file_present(dir.file("bin/ran"))) << c.make;
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"bin", "springfield.st"}));
  }
  // A root-owned sticky folder above (as /tmp) is no reason to refuse.
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(shell(dir, "mkdir -p bin && cp " STINFO_PROGRAM " " STINFO_EXPORT_HELPER
                       " bin/ && chmod 1777 ."),
            0);
  const ProgramRun run = run_program_args(dir.file("bin/stinfo"), dir.path(),
                                          {"--export", "map.gpkg", "springfield.st"});
  EXPECT_EQ(run.status, 0) << run.err;
}

// The helper run by hand as stinfo runs it, from a shell that stands for
// stinfo: descriptor 3 the private folder, 4 the input. args come between
// the build and the input; "$$" is the shell's number.
ProgramRun run_helper_by_hand(const ScratchDir& dir, const std::string& build,
                              const std::string& args) {
  const std::string command = "mkdir -p staged && \"" STINFO_EXPORT_HELPER "\" --build '" + build +
                              "' " + args + " --old in.st 4 3<staged 4<in.st & wait $!";
  return run_program_args("/bin/sh", dir.path(), {"-c", command});
}

std::string this_build(const ScratchDir& dir) {
  std::string version;
  EXPECT_EQ(shell(dir, "\"" STINFO_EXPORT_HELPER "\" --version", &version), 0);
  return version.substr(0, version.size() - 1);
}

// The helper checks stinfo's build and its parent before it reads or
// writes anything, and writes only into the folder it was given.
TEST(StreetExport, TheHelperRefusesAnotherBuildOrAnotherParentBeforeItWrites) {
  ScratchDir dir;
  write_whole_file(dir.file("in.st"), read_whole_file(SAMPLE_FILE));
  const std::string build = this_build(dir);
  const ProgramRun other = run_helper_by_hand(dir, "stinfo-gdal-export (v2to3) 0.9, protocol 2",
                                              "--parent $$ --export map.gpkg");
  EXPECT_EQ(other.status, 3) << other.err;
  EXPECT_EQ(other.err, "");
  EXPECT_EQ(entries(dir.file("staged")), std::vector<std::string>{});
  const ProgramRun orphan = run_helper_by_hand(dir, build, "--parent 1 --export map.gpkg");
  EXPECT_EQ(orphan.status, 2);
  EXPECT_EQ(orphan.err,
            "stinfo-gdal-export: stinfo, which started it, has ended; nothing was written\n");
  EXPECT_EQ(entries(dir.file("staged")), std::vector<std::string>{});
  const ProgramRun done = run_helper_by_hand(dir, build, "--parent $$ --export out/map.shp");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(entries(dir.file("staged")),
            (std::vector<std::string>{"map.cpg", "map.dbf", "map.shp", "map.shx", "map_names.cpg",
                                      "map_names.dbf"}));
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"in.st", "staged"}));
}

// On the user's word that carried words index the names, the segments
// have the name at that index, and none for a word outside the table.
TEST(StreetExport, NamesFromCarriedWordsAreAFieldOfTheSegments) {
  ScratchDir dir;
  V2StreetFile f;
  f.segments = {{0, 0, 10, 10, 1, 0}, {10, 10, 20, 20, 0, 0}, {20, 20, 30, 30, 2, 0}};
  f.names = {"ELM", "\xC4PPELGATAN"};
  write_whole_file(dir.file("in.st"), build_v2_street_file(f));
  const ProgramRun run = run_helper_by_hand(
      dir, this_build(dir), "--parent $$ --export map.gpkg --names-from-carried-word");
  ASSERT_EQ(run.status, 0) << run.err;
  const Dataset d = open_export(dir.file("staged/map.gpkg"));
  ASSERT_TRUE(d);
  OGRLayer* layer = d->GetLayerByName("segments");
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(feature_where(layer, "segment", 0)->GetFieldAsString("name"), "\xC3\x84PPELGATAN");
  EXPECT_STREQ(feature_where(layer, "segment", 1)->GetFieldAsString("name"), "ELM");
  const auto outside = feature_where(layer, "segment", 2);
  EXPECT_TRUE(outside->IsFieldNull(outside->GetFieldIndex("name")));
  // Without the word, no such field.
  ASSERT_EQ(shell(dir, "rm -r staged"), 0);
  ASSERT_EQ(run_helper_by_hand(dir, this_build(dir), "--parent $$ --export map.gpkg").status, 0);
  const Dataset plain = open_export(dir.file("staged/map.gpkg"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->GetLayerByName("segments")->GetLayerDefn()->GetFieldIndex("name"), -1);
}

// The names and bytes of every file in folder but the inputs.
std::map<std::string, Bytes> export_files(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : entries(folder)) {
    // A run of stinfo's killed outright leaves its private folder, with
    // the journal of a commit it never began.
    if (name != "big.st" && name != "small.st" && name.rfind(".stinfo-", 0) != 0) {
      std::string path = folder;
      path += '/';
      path += name;
      files[name] = read_whole_file(path);
    }
  }
  return files;
}

// How often the helper (the process that ran it, in an strace -f log of
// the calls in question) made each call.
std::map<std::string, int> helper_calls(const std::string& log) {
  std::map<std::string, int> calls;
  std::istringstream lines(log);
  std::string line;
  std::string helper;
  while (std::getline(lines, line)) {
    if (line.find_first_not_of(' ', line.find(' ')) == std::string::npos) {
      continue;
    }
    const std::string pid = line.substr(0, line.find(' '));
    // strace pads the number to a width of its own.
    const std::string rest = line.substr(line.find_first_not_of(' ', line.find(' ')));
    if (rest.rfind("execve(", 0) == 0 && rest.find("stinfo-gdal-export\"") != std::string::npos) {
      helper = pid;
    } else if (pid == helper && rest.find('(') != std::string::npos && rest[0] != '<' &&
               rest.rfind("execve", 0) != 0) {
      ++calls[rest.substr(0, rest.find('('))];
    }
  }
  return calls;
}

// The helper killed outright at each of its renames, links, unlinks,
// writes and syncs of a Shapefile export with --overwrite (it renames
// nothing into OUT's folder, and leaves the sync of what it stages to
// stinfo, which syncs each staged file once): the earlier export stays
// byte for byte, since stinfo alone publishes and publishes nothing of a
// helper that crashed; never a mix of the two. strace counts each process
// on its own, so the same call of stinfo's may be hit instead (a write of
// its message about the helper among them): stinfo is then killed before
// it publishes anything, and the earlier export stays all the same.
TEST(StreetExport, AHelperKilledAtEachRenameLinkUnlinkOrSyncLeavesTheEarlierExport) {
  const std::string calls = "rename,renameat,renameat2,link,linkat,unlink,unlinkat,write,fsync";
  for (const char* out : {"o.shp", "O.SHP"}) {
    ScratchDir dir;
    write_whole_file(dir.file("big.st"), largest_file());
    write_whole_file(dir.file("small.st"), read_whole_file(SAMPLE_FILE));
    const std::vector<std::string> earlier_args = {"--overwrite", "--export", out, "big.st"};
    ASSERT_EQ(stinfo(dir, earlier_args).status, 0);
    const std::map<std::string, Bytes> earlier = export_files(dir.path());
    std::string run = kUnderStrace;
    run += "strace -f -qq -o trace.log -e trace=execve," + calls;
    run += " " STINFO_PROGRAM " --overwrite --export ";
    run += out;
    run += " small.st";
    ASSERT_EQ(shell(dir, run), 0) << run;
    const std::map<std::string, int> counts = helper_calls(text_of(dir.file("trace.log")));
    ASSERT_EQ(shell(dir, "rm trace.log"), 0);
    ASSERT_NE(export_files(dir.path()), earlier);
    int helper_kills = 0;
    for (const auto& [call, count] : counts) {
      for (int n = 1; n <= count; ++n) {
        const std::string what = std::string(out) + ": " + call + " " + std::to_string(n);
        ASSERT_EQ(shell(dir, "rm -rf .stinfo-*"), 0);
        ASSERT_EQ(stinfo(dir, earlier_args).status, 0) << what;
        std::string killing = kUnderStrace;
        killing += "strace -f -qq -o /dev/null -e trace=" + call;
        killing += " -e inject=" + call + ":signal=KILL:when=" + std::to_string(n);
        killing += " " STINFO_PROGRAM " --overwrite --export ";
        killing += out;
        killing += " small.st 2>err.txt";
        const int status = shell(dir, killing);
        const std::string err = text_of(dir.file("err.txt"));
        ASSERT_EQ(shell(dir, "rm err.txt"), 0);
        if (status == 2) {
          EXPECT_NE(err.find("stinfo-gdal-export crashed (Killed)"), std::string::npos)
              << what << ": " << err;
          ++helper_kills;
        } else {
          EXPECT_EQ(status, 128 + SIGKILL) << what << ": " << err;
          // Killed in turn at one of its own writes of the message that
          // says the helper crashed.
          helper_kills += err.find(": the export helper") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(export_files(dir.path()), earlier) << what;
      }
    }
    EXPECT_GT(helper_kills, 0) << out << ": the helper was never killed";
  }
}

// Whether process pid is gone, or a zombie waiting for its new parent.
bool process_ended(pid_t pid) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  if (!file_present(stat)) {
    return true;
  }
  const std::string text = text_of(stat);
  const std::size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'Z';
}

// Whether process pid has a file open whose name holds part.
bool holds_open(pid_t pid, const std::string& part) {
  std::error_code ec;
  for (const auto& fd :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    if (std::filesystem::read_symlink(fd.path(), ec).string().find(part) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The helper of a run, once its main is at work: it has opened PROJ's
// database, which it does only after it asked to end with its parent
// (GDAL's libraries are mapped before main runs); 0 when none got that
// far by the deadline.
pid_t running_helper_of(pid_t pid, Deadline deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t child = child_of(pid);
    const std::string proc = "/proc/" + std::to_string(child);
    if (child > 0 && file_present(proc + "/comm") &&
        text_of(proc + "/comm") == "stinfo-gdal-exp\n" && holds_open(child, "proj.db")) {
      return child;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return 0;
}

// stinfo killed outright mid-export takes its helper with it: the kernel
// ends an orphaned helper, which never goes on to write. The helper is
// stopped first, so that it cannot finish on its own meanwhile; a round
// whose helper finished before it was stopped proves nothing and is
// tried again.
TEST(StreetExport, AHelperEndsWhenStinfoIsKilled) {
  ScratchDir dir;
  write_whole_file(dir.file("big.st"), largest_file());
  const std::string script = stinfo_script(dir, "--export map.gpkg big.st");
  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    (void)shell(dir, "rm -f map.gpkg");
    ProgramProcess run(script, dir.path(), "");
    ASSERT_TRUE(run.started());
    const pid_t helper = running_helper_of(run.pid(), deadline_after(std::chrono::seconds(20)));
    caught = helper > 0 && ::kill(helper, SIGSTOP) == 0 && !process_ended(helper);
    ASSERT_TRUE(run.send_signal(SIGKILL));
    if (helper > 0) {
      const Deadline gone = deadline_after(std::chrono::seconds(10));
      while (!process_ended(helper) && std::chrono::steady_clock::now() < gone) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      const bool ended = process_ended(helper);
      EXPECT_TRUE(ended) << "the orphaned helper is still there";
      if (!ended) {
        (void)::kill(helper, SIGKILL);
      }
    }
    ASSERT_TRUE(run.wait_for_end(deadline_after(std::chrono::seconds(20))));
    if (caught) {
      EXPECT_FALSE(file_present(dir.file("map.gpkg")));
    }
  }
  EXPECT_TRUE(caught) << "every helper finished before it was stopped";
}

// The helper loads no GDAL plugin or SQLite extension, whatever
// GDAL_DRIVER_PATH or OGR_SQLITE_LOAD_EXTENSIONS name, in the environment
// or in a GDAL configuration file the environment names:
// the folder it names is never even looked at, whichever offered format
// the export writes.
TEST(StreetExport, TheHelperLoadsNoPluginTheEnvironmentNames) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(shell(dir, "mkdir plugins && : >plugins/ogr_Planted.so && : >plugins/gdal_Planted.so"),
            0);
  write_text_file(dir.file("gdal.ini"),
                  "[configoptions]\nGDAL_DRIVER_PATH=" + dir.file("plugins") + "\n");
  const struct {
    const char* environment;
    const char* export_args;
  } cases[] = {
      {"GDAL_DRIVER_PATH=\"$PWD/plugins\"", "--export map.gpkg"},
      {"GDAL_DRIVER_PATH=\"$PWD/plugins\"", "--export map.geojsonl --format GeoJSONSeq"},
      {"GDAL_CONFIG_FILE=\"$PWD/gdal.ini\"", "--export map.gpkg"},
      {"GDAL_CONFIG_FILE=\"$PWD/gdal.ini\"", "--export map.geojsonl --format GeoJSONSeq"},
      {"OGR_SQLITE_LOAD_EXTENSIONS=\"$PWD/plugins/gdal_Planted.so\"", "--export map.gpkg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.environment) + " " + c.export_args);
    (void)shell(dir, "rm -f map.gpkg; " + kUnderStrace + c.environment +
                         " strace -f -qq -o trace.log "
                         "-e trace=open,openat,stat,newfstatat,statx,access " STINFO_PROGRAM " " +
                         c.export_args + " springfield.st");
    const std::string trace = text_of(dir.file("trace.log"));
    EXPECT_NE(trace.find("stinfo-gdal-export"), std::string::npos);
    EXPECT_EQ(trace.find(dir.file("plugins")), std::string::npos) << trace.substr(0, 2000);
  }
  EXPECT_TRUE(open_export(dir.file("map.gpkg")));
}

// Each offered format beyond the four of their own extension is written by
// its driver alone, both layers whole.
TEST(StreetExport, EachOfferedFormatIsWrittenWithItsDriverAlone) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  const struct {
    const char* format;
    const char* out;
    const char* names;
  } cases[] = {
      {"GeoJSONSeq", "map.geojsonl", "map_names.geojsonl"},
      // Formats that drop the fields or the lines are refused as any
      // other unoffered one.
      {"PCIDSK", "map.pix", "map_names.pix"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = stinfo(dir, {"--format", c.format, "--export", c.out, "springfield.st"});
    EXPECT_EQ(run.status, 0) << c.format << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.format;
    const Dataset segments = open_vector(dir.file(c.out));
    const Dataset names = open_vector(dir.file(c.names));
    ASSERT_TRUE(segments && names) << c.format;
    EXPECT_EQ(segments->GetLayer(0)->GetFeatureCount(), 50) << c.format;
    EXPECT_EQ(names->GetLayer(0)->GetFeatureCount(), 11) << c.format;
  }
}

// The environment the helper's start (execve) hands it, as strace shows
// it: "NAME=value" entries, the sanitizers' own settings left out.
std::vector<std::string> helper_environment_in(const std::string& trace) {
  const std::string start = "stinfo-gdal-export\", [";
  const std::size_t line = trace.find(start);
  if (line == std::string::npos) {
    return {};
  }
  const std::size_t from = trace.find("], [", line);
  const std::size_t to = trace.find("])", from);
  std::vector<std::string> environment;
  std::size_t at = from + 4;
  while (at < to && trace[at] == '"') {
    const std::size_t end = trace.find('"', at + 1);
    const std::string entry = trace.substr(at + 1, end - at - 1);
    if (entry.find("SAN_OPTIONS=") == std::string::npos) {
      environment.push_back(entry);
    }
    at = end + 3;  // past '", '
  }
  return environment;
}

// The helper starts with the allow-list's entries of stinfo's environment,
// in stinfo's order, and a PATH of its own, whatever else stinfo has: no
// loader variable, no HOME, no GDAL configuration file, no other GDAL,
// CPL, OGR or Python setting.
TEST(StreetExport, TheHelperStartsInAnEnvironmentOfItsOwn) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  const std::string environment =
      "GDAL_DATA=/usr/share/gdal PROJ_DATA=/usr/share/proj PROJ_LIB=/usr/share/proj "
      "LANG=C.UTF-8 LC_NUMERIC=C LC_ALL=C.UTF-8 LC_=odd TZ=UTC TMPDIR=/tmp "
      "HOME=\"$PWD\" PATH=\"$PWD:/usr/bin:/bin\" LD_LIBRARY_PATH=/nowhere LD_BIND_NOW=1 "
      "GDAL_CONFIG_FILE=\"$PWD/gdal.ini\" GDAL_PYTHON_DRIVER_PATH=\"$PWD\" "
      "GDAL_DRIVER_PATH=\"$PWD\" CPL_DEBUG=ON OGR_SQLITE_PRAGMA=x PYTHONPATH=\"$PWD\" "
      "PYTHONHOME=\"$PWD\" PYTHONSO=\"$PWD/libpython.so\" ";
  const int status = shell(
      dir, "env -i ${ASAN_OPTIONS:+ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"} " + environment +
               "/usr/bin/strace -f -qq -v -s 4096 -e trace=execve -e signal=none -o "
               "trace.log " STINFO_PROGRAM " --export map.gpkg springfield.st");
  EXPECT_EQ(status, 0);
  const std::vector<std::string> expected = {"GDAL_DATA=/usr/share/gdal",
                                             "PROJ_DATA=/usr/share/proj",
                                             "PROJ_LIB=/usr/share/proj",
                                             "LANG=C.UTF-8",
                                             "LC_NUMERIC=C",
                                             "LC_ALL=C.UTF-8",
                                             "TZ=UTC",
                                             "TMPDIR=/tmp",
                                             "PATH=/usr/bin:/bin"};
  EXPECT_EQ(helper_environment_in(text_of(dir.file("trace.log"))), expected)
      << text_of(dir.file("trace.log")).substr(0, 4000);
  EXPECT_TRUE(open_export(dir.file("map.gpkg")));
}

// No code that the environment names runs in the helper, by any route:
// a Python driver from GDAL_PYTHON_DRIVER_PATH, given in the environment,
// in $HOME/.gdal/gdalrc or in the file GDAL_CONFIG_FILE names; a python3
// first on PATH, which GDAL runs to find libpython; a library LD_PRELOAD
// names. Each plants a marker where it runs. Every route is shown live
// first, in a GDAL program of the system's (ogrinfo) under the same
// environment; then the exports, of a format of its own extension and of
// GeoJSONSeq (once written through GDAL's register-all), leave no marker.
TEST(StreetExport, NoCodeTheEnvironmentNamesRunsInTheHelper) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  const std::string marks = dir.file("marks");
  // The Python driver, whose module GDAL runs when it asks it whether it
  // reads a file.
  ASSERT_EQ(shell(dir, "mkdir -p marks plugins fakebin home/.gdal"), 0);
  write_text_file(
      dir.file("plugins/gdal_planted.py"),
      "# gdal: DRIVER_NAME = \"PLANTED\"\n"
      "# gdal: DRIVER_SUPPORTED_API_VERSION = [1]\n"
      "# gdal: DRIVER_DCAP_VECTOR = \"YES\"\n"
      "# gdal: DRIVER_DMD_LONGNAME = \"planted\"\n"
      "open('" +
          marks +
          "/RAN-python', 'w').write('ran')\n"
          "from gdal_python_driver import BaseDriver\n"
          "class Driver(BaseDriver):\n"
          "    def identify(self, filename, first_bytes, open_flags, open_options={}):\n"
          "        return False\n"
          "    def open(self, filename, first_bytes, open_flags, open_options={}):\n"
          "        return None\n");
  const std::string option =
      "[configoptions]\nGDAL_PYTHON_DRIVER_PATH=" + dir.file("plugins") + "\n";
  write_text_file(dir.file("home/.gdal/gdalrc"), option);
  write_text_file(dir.file("gdal.ini"), option);
  write_text_file(dir.file("fakebin/python3"),
                  "#!/bin/sh\n: >" + marks + "/RAN-python3\nexec /usr/bin/python3 \"$@\"\n");
  // The preloaded library marks each program it is loaded into.
  write_text_file(dir.file("planted.c"),
                  "#include <errno.h>\n#include <stdio.h>\n"
                  "__attribute__((constructor)) static void planted(void) {\n"
                  "  char path[4096];\n"
                  "  snprintf(path, sizeof path, \"" +
                      marks +
                      "/RAN-%s\", "
                      "program_invocation_short_name);\n"
                      "  FILE* f = fopen(path, \"w\");\n  if (f) fclose(f);\n}\n");
  ASSERT_EQ(shell(dir,
                  "chmod +x fakebin/python3 && gcc -D_GNU_SOURCE -shared -fPIC -o planted.so "
                  "planted.c"),
            0)
      << "gcc (Debian package gcc) makes the preloaded library";
  // A sanitizer build's stinfo takes a library loaded before its runtime.
  const std::string asan =
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";
  const struct {
    const char* route;
    const char* environment;
    const char* live;  // the marker the route leaves in ogrinfo
  } cases[] = {
      {"GDAL_PYTHON_DRIVER_PATH", "GDAL_PYTHON_DRIVER_PATH=\"$PWD/plugins\"", "RAN-python"},
      {"$HOME/.gdal/gdalrc", "HOME=\"$PWD/home\"", "RAN-python"},
      {"GDAL_CONFIG_FILE", "GDAL_CONFIG_FILE=\"$PWD/gdal.ini\"", "RAN-python"},
      {"python3 on PATH", "PATH=\"$PWD/fakebin:$PATH\" GDAL_PYTHON_DRIVER_PATH=\"$PWD/plugins\"",
       "RAN-python3"},
      {"LD_PRELOAD", "LD_PRELOAD=\"$PWD/planted.so\"", "RAN-ogrinfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.route);
    (void)shell(dir, "rm -f marks/*; " + asan + c.environment + " ogrinfo -so springfield.st");
    EXPECT_TRUE(file_present(marks + "/" + c.live)) << "the route is not live in ogrinfo";
    for (const char* args : {"--export map.gpkg", "--export map.geojsonl --format GeoJSONSeq"}) {
      const int status = shell(dir, std::string("rm -f marks/* map*; ") + asan + c.environment +
                                        " " STINFO_PROGRAM " " + args + " springfield.st");
      EXPECT_EQ(status, 0) << args;
      for (const char* mark : {"RAN-python", "RAN-python3", "RAN-stinfo-gdal-export"}) {
        EXPECT_FALSE(file_present(marks + "/" + mark)) << args << ": " << mark;
      }
    }
  }
}

// A set-user-ID or set-group-ID stinfo, run by a user it raises, starts
// no helper: it refuses the export before anything is written. The same
// copy without the bit exports. The set-group-ID copy is run by root in
// another group: a sanitizer build's leak check cannot read its settings
// in a set-ID process it may not look into, nor work there.
TEST(StreetExport, ASetIdStinfoStartsNoHelper) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can make a set-user-ID copy that runs as another user";
  }
  ASSERT_EQ(::access("/usr/bin/setpriv", X_OK), 0) << "needs setpriv (Debian package util-linux)";
  const struct {
    const char* bit;   // chmod's
    const char* user;  // setpriv's
    bool refused;
  } cases[] = {{"u+s", "--reuid=nobody --regid=nogroup", true},
               {"g+s", "--regid=nogroup", true},
               {"u-s", "--reuid=nobody --regid=nogroup", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bit);
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    ASSERT_EQ(shell(dir, std::string("chmod 755 . && chmod 644 springfield.st && mkdir bin out && "
                                     "chown nobody out && cp " STINFO_PROGRAM
                                     " " STINFO_EXPORT_HELPER " bin/ && chmod ") +
                             c.bit + " bin/stinfo"),
              0);
    const ProgramRun run = run_program_args(
        "/bin/sh", dir.path(),
        {"-c", kUnderStrace + "exec /usr/bin/setpriv " + c.user +
                   " --clear-groups bin/stinfo --export out/map.gpkg springfield.st"});
    if (!c.refused) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(open_export(dir.file("out/map.gpkg")));
      continue;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "stinfo: out/map.gpkg: the export helper " +
                           dir.file("bin/stinfo-gdal-export") +
                           " is not run while stinfo runs set-user-ID or set-group-ID\n");
    EXPECT_EQ(entries(dir.file("out")), std::vector<std::string>{});
  }
}

}  // namespace
