// stinfo --export, read back with GDAL itself and with GDAL's own programs
// (ogrinfo, ogr2ogr): both layers of the sample and of a file of the
// largest size in GeoPackage, GeoJSON, Shapefile and CSV, a known segment's
// geometry and every field, null address fields, the metadata, the
// coordinate system, and the failures.

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <string>

#include "street_file_builder.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// Runs stinfo in a scratch folder and opens what it wrote through GDAL, so the checks rest on
// GDAL's readers and not on the exporter's own code. A test writes an old file, or has the
// translator make a set from one, exports it, opens the result with open_vector and looks features
// up with feature_where. Layers and coordinate systems belong to the GDAL dataset, which a Dataset
// closes when it goes out of scope, so it has to outlive them. File and layer names differ by
// format; kFormats holds them for the tests that loop over it.
struct Closer {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

// Gives an empty Dataset when no vector driver opens the path, so callers test it before use.
// Drivers must be registered before the open; registering them again on a later call does no harm.
Dataset open_vector(const std::string& path) {
  GDALAllRegister();
  return Dataset(GDALDataset::FromHandle(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
}

ProgramRun stinfo(const ScratchDir& dir, const std::vector<std::string>& args) {
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

// Hands back the exit status and, on request, standard output only. The string is overwritten, not
// appended to, so one variable serves several calls.
int shell(const ScratchDir& dir, const std::string& command, std::string* out = nullptr) {
  const ProgramRun run = run_program_args("/bin/sh", dir.path(), {"-c", command});
  if (out != nullptr) {
    *out = run.out;
  }
  return run.status;
}

// The feature whose "segment" (or "name_index") field is value.
std::unique_ptr<OGRFeature> feature_where(OGRLayer* layer, const char* field, int value) {
  // A layer has one read cursor, and an earlier search left it just behind its match. Without the
  // reset a search for a lower value would miss it.
  layer->ResetReading();
  for (OGRFeature* f = layer->GetNextFeature(); f != nullptr; f = layer->GetNextFeature()) {
    // GetNextFeature passes ownership to the caller, so features that do not match are freed here
    // and a match is handed on.
    std::unique_ptr<OGRFeature> feature(f);
    if (feature->GetFieldAsInteger(field) == value) {
      return feature;
    }
  }
  return nullptr;
}

struct FormatCase {
  const char* out;
  const char* names_file;      // where the street names are
  const char* segments_layer;  // the layer names a one-layer file gives
  const char* names_layer;
  const char* carried_word;  // Shapefile field names have ten characters at most
  bool empty_text_is_null;   // a DBF cannot tell an empty text from none
};

// GeoPackage keeps both layers in one file; the others put the names in a second one, for
// Shapefile a .dbf alone because names have no geometry. Shapefile and CSV store no layer name, so
// GDAL takes it from the file name: map.shp gives the layer map.
const FormatCase kFormats[] = {
    {"map.gpkg", "map.gpkg", "segments", "street_names", "carried_word", false},
    {"map.geojson", "map_names.geojson", "segments", "street_names", "carried_word", false},
    {"map.shp", "map_names.dbf", "map", "map_names", "carried_wo", true},
    {"map.csv", "map_names.csv", "map", "map_names", "carried_word", false},
};

TEST(StreetExport, TheSampleInEachFormatReadBackWithGdal) {
  for (const FormatCase& c : kFormats) {
    ScratchDir dir;
    write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
    const ProgramRun run = stinfo(dir, {"--export", c.out, "springfield.st"});
    ASSERT_EQ(run.status, 0) << c.out << ": " << run.err;
    EXPECT_EQ(run.out, "");
    const Dataset segments = open_vector(dir.file(c.out));
    ASSERT_TRUE(segments) << c.out;
    OGRLayer* layer = segments->GetLayerByName(c.segments_layer);
    ASSERT_NE(layer, nullptr) << c.out;
    EXPECT_EQ(layer->GetFeatureCount(), 50) << c.out;
    // Segment 0: the first avenue's first block, attributes 0x0101, old
    // range 100 to 198, tags "N", "" and "AVE".
    const auto s = feature_where(layer, "segment", 0);
    ASSERT_TRUE(s) << c.out;
    // The cast gives null for a missing geometry as well as for one that is no line string, so the
    // check after it covers both.
    const auto* line = dynamic_cast<const OGRLineString*>(s->GetGeometryRef());
    ASSERT_NE(line, nullptr) << c.out;
    ASSERT_EQ(line->getNumPoints(), 2);
    EXPECT_EQ(line->getX(0), 12000);
    EXPECT_EQ(line->getY(0), 12000);
    EXPECT_EQ(line->getX(1), 12000);
    EXPECT_EQ(line->getY(1), 12400);
    EXPECT_EQ(s->GetFieldAsInteger("kind"), 1);
    EXPECT_EQ(s->GetFieldAsInteger("subkind"), 1);
    EXPECT_EQ(s->GetFieldAsInteger(c.carried_word), 0);
    EXPECT_EQ(s->GetFieldAsInteger("first"), 100);
    EXPECT_EQ(s->GetFieldAsInteger("second"), 198);
    EXPECT_STREQ(s->GetFieldAsString("tag1"), "N");
    // Only the DBF reads an empty tag back as null. GetFieldAsString gives an empty text in either
    // case, so the next check holds for every format.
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
  // The input names the old file and the new set without extensions; the export then finds the set
  // by its bare name.
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "two\nnew\n").status, 0);
  ASSERT_EQ(stinfo(dir, {"--export", "new.gpkg", "new"}).status, 0);
  const Dataset d = open_vector(dir.file("new.gpkg"));
  ASSERT_TRUE(d);
  OGRLayer* layer = d->GetLayerByName("segments");
  ASSERT_NE(layer, nullptr);
  const auto first = feature_where(layer, "segment", 0);
  ASSERT_TRUE(first);
  // Old 100..198 becomes left 101..198 and right 102..199; flags 0x033B.
  EXPECT_EQ(first->GetFieldAsInteger("kind"), 11);
  EXPECT_EQ(first->GetFieldAsInteger("subkind"), 3);
  EXPECT_EQ(first->GetFieldAsInteger("carried_word"), 7);
  // The old range is spread over both sides: 100 + 1 and 198 on the left, 100 + 2 and 198 + 1 on
  // the right.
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
  // Null keeps a segment without an address record apart from one whose record holds 0 or empty
  // texts. GeoPackage stores these as different values, which is why the test uses it.
  for (const char* field : {"left_from", "left_to", "right_from", "right_to", "left_tag1",
                            "right_tag1", "left_tag3", "right_tag3"}) {
    EXPECT_TRUE(second->IsFieldNull(second->GetFieldIndex(field))) << field;
  }
  OGRLayer* names = d->GetLayerByName("street_names");
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(feature_where(names, "name_index", 0)->GetFieldAsString("name"),
               "\xC3\x84PPELGATAN");
}

TEST(StreetExport, MetadataAndCoordinateSystem) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(stinfo(dir, {"--export", "plain.gpkg", "springfield.st"}).status, 0);
  ASSERT_EQ(stinfo(dir, {"--srs", "EPSG:3857", "--export", "web.gpkg", "springfield.st"}).status,
            0);
  const Dataset plain = open_vector(dir.file("plain.gpkg"));
  ASSERT_TRUE(plain);
  EXPECT_STREQ(plain->GetMetadataItem("TITLE"), "Springfield Heights - downtown grid");
  EXPECT_STREQ(plain->GetMetadataItem("P1"), "0.25");
  // Without --srs the layer still has a coordinate system, GeoPackage's own entry for undefined
  // Cartesian coordinates, so the test looks at its name and does not expect null.
  const OGRSpatialReference* none = plain->GetLayerByName("segments")->GetSpatialRef();
  ASSERT_NE(none, nullptr);
  EXPECT_STREQ(none->GetName(), "Undefined Cartesian SRS");
  const Dataset web = open_vector(dir.file("web.gpkg"));
  ASSERT_TRUE(web);
  const OGRSpatialReference* srs = web->GetLayerByName("segments")->GetSpatialRef();
  ASSERT_NE(srs, nullptr);
  EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "3857");
  // GDAL's own converter takes our GeoPackage as it takes any.
  EXPECT_EQ(shell(dir, "ogr2ogr -f GeoJSON copy.geojson plain.gpkg segments"), 0);
  std::string info;
  EXPECT_EQ(shell(dir, "ogrinfo -al -so copy.geojson", &info), 0);
  EXPECT_NE(info.find("Feature Count: 50"), std::string::npos) << info;
}

TEST(StreetExport, AFileOfTheLargestSize) {
  V2StreetFile f;
  // Indexes run from 0 to 4000 here and from 0 to 1500 for the names. The sum v + 10 is an int,
  // hence the cast back; its largest value, 4010, fits in 16 bits.
  for (int i = 0; i < 4001; ++i) {
    const auto v = static_cast<std::int16_t>(i);
    f.segments.push_back({v, static_cast<std::int16_t>(v + 10), v, v, 0, 0x0101});
    f.addresses.push_back({i, "N", i + 8, "", "AVE"});
  }
  for (int i = 0; i < 1501; ++i) {
    f.names.push_back("STREET " + std::to_string(i));
  }
  for (const FormatCase& c : kFormats) {
    ScratchDir dir;
    write_whole_file(dir.file("big.st"), build_v2_street_file(f));
    ASSERT_EQ(stinfo(dir, {"--export", c.out, "big.st"}).status, 0) << c.out;
    const Dataset segments = open_vector(dir.file(c.out));
    const Dataset names = open_vector(dir.file(c.names_file));
    ASSERT_TRUE(segments && names) << c.out;
    EXPECT_EQ(segments->GetLayerByName(c.segments_layer)->GetFeatureCount(), 4001) << c.out;
    EXPECT_EQ(names->GetLayerByName(c.names_layer)->GetFeatureCount(), 1501) << c.out;
    // The last segment shows that nothing was cut or shifted on the way: its second number was
    // built as 4000 + 8.
    EXPECT_EQ(feature_where(segments->GetLayerByName(c.segments_layer), "segment", 4000)
                  ->GetFieldAsInteger("second"),
              4008);
  }
}

TEST(StreetExport, FailuresLeaveNothingAndGiveStatusTwo) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ProgramRun run = stinfo(dir, {"--export", "no/such/folder/map.gpkg", "springfield.st"});
  EXPECT_EQ(run.status, 2);
  // Finding the text at position 0 means that the message starts with it. The reason that follows
  // the path is left open.
  EXPECT_EQ(run.err.rfind("stinfo: no/such/folder/map.gpkg: ", 0), 0U) << run.err;
  EXPECT_FALSE(file_present(dir.file("no")));

  // Plain text is enough: the refusal depends on a file being there, not on its being a
  // GeoPackage.
  write_text_file(dir.file("taken.gpkg"), "keep me");
  run = stinfo(dir, {"--export", "taken.gpkg", "springfield.st"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "stinfo: taken.gpkg: taken.gpkg exists; give --overwrite to replace it\n");
  const Bytes kept = read_whole_file(dir.file("taken.gpkg"));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
  EXPECT_EQ(stinfo(dir, {"--overwrite", "--export", "taken.gpkg", "springfield.st"}).status, 0);
  EXPECT_TRUE(open_vector(dir.file("taken.gpkg")));

  // The first message goes on after the text given here, which the prefix comparison allows. In
  // the second case neither the driver name nor the extension .x is of use, and the message must
  // be about the driver.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"--export", "map.txt", "springfield.st"},
       "stinfo: map.txt: cannot tell the format from the extension \".txt\""},
      {{"--format", "NoSuchDriver", "--export", "map.x", "springfield.st"},
       "stinfo: map.x: GDAL has no driver \"NoSuchDriver\" that creates vector data\n"},
      {{"--srs", "not a system", "--export", "map.gpkg", "springfield.st"},
       "stinfo: map.gpkg: --srs \"not a system\" is no coordinate system GDAL reads\n"},
  };
  for (const auto& c : cases) {
    run = stinfo(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0U) << run.err;
  }
  // Of the cases above only the one with the bad --srs names this file, so this checks that a
  // refused coordinate system leaves no output behind.
  EXPECT_FALSE(file_present(dir.file("map.gpkg")));
  // --format names the driver whatever the extension.
  EXPECT_EQ(stinfo(dir, {"--format", "GeoJSON", "--export", "map.txt", "springfield.st"}).status,
            0);
  EXPECT_TRUE(open_vector(dir.file("map.txt")));
}

// stinfo loads the export module only for --export, from beside itself or
// from where cmake --install puts it relative to itself; a missing or broken
// module ends the export with a message and status 2, and every other
// output works without it.
TEST(StreetExport, TheModuleIsFoundBesideStinfoOrInItsInstalledFolder) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  const std::string module = STINFO_EXPORT_MODULE;
  // The program and module macros are joined to the neighbouring strings at compile time, so both
  // must be string literals. The cases are no module, a file of that name that is no library, the
  // module beside stinfo, and the module in lib/v2to3 next to bin.
  const struct {
    const char* setup;  // run in the scratch folder; stinfo is then at bin/stinfo
    const char* err;    // the start of the message; null: the export works
  } cases[] = {
      {"mkdir bin && cp " STINFO_PROGRAM " bin/",
       "stinfo: map.gpkg: export needs the GDAL export module stinfo-gdal-export.so, which is "
       "not installed"},
      {"mkdir bin && cp " STINFO_PROGRAM " bin/ && echo junk >bin/stinfo-gdal-export.so",
       "stinfo: map.gpkg: cannot load the GDAL export module "},
      {"mkdir bin && cp " STINFO_PROGRAM " bin/ && cp " STINFO_EXPORT_MODULE " bin/", nullptr},
      {"mkdir -p bin lib/v2to3 && cp " STINFO_PROGRAM " bin/ && cp " STINFO_EXPORT_MODULE
       " lib/v2to3/",
       nullptr},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty layout. A module left by the case before could be loaded by
    // mistake, and a map.gpkg left behind would make the next export refuse, as --overwrite is not
    // given.
    ASSERT_EQ(shell(dir, std::string("rm -rf bin lib map.gpkg && ") + c.setup), 0) << c.setup;
    // The copy in bin is started, not STINFO_PROGRAM itself, because the module is looked for
    // relative to the running program.
    const ProgramRun run = run_program_args(dir.file("bin/stinfo"), dir.path(),
                                            {"--export", "map.gpkg", "springfield.st"});
    if (c.err == nullptr) {
      EXPECT_EQ(run.status, 0) << c.setup << ": " << run.err;
      EXPECT_TRUE(open_vector(dir.file("map.gpkg"))) << c.setup;
      continue;
    }
    EXPECT_EQ(run.status, 2) << c.setup;
    EXPECT_EQ(run.err.rfind(c.err, 0), 0U) << run.err;
    EXPECT_FALSE(file_present(dir.file("map.gpkg"))) << c.setup;
    const ProgramRun json =
        run_program_args(dir.file("bin/stinfo"), dir.path(), {"--json", "springfield.st"});
    EXPECT_EQ(json.status, 0) << c.setup << ": " << json.err;
    // --help tells of a missing module, not of one that is there but broken.
    const ProgramRun help = run_program_args(dir.file("bin/stinfo"), dir.path(), {"--help"});
    // Both sides are true without a module and false with the junk file, whose message does not
    // say "not installed". The equality thus checks that the help text mentions the module in the
    // first case and keeps silent in the second.
    EXPECT_EQ(help.out.find("needs the GDAL export module") != std::string::npos,
              std::string(c.err).find("not installed") != std::string::npos)
        << c.setup;
  }
}

}  // namespace
