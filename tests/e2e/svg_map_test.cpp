// stinfo --svg: a well-formed picture (xmllint), one line per segment with
// its tooltip, drawn for real by rsvg-convert, where a pixel on a long
// segment has its kind's colour, the same in the map of an old file and of
// its translation, and a corner the background.

#include <gtest/gtest.h>

#include <string>

#include "street_file_builder.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// Runs a shell command line in the folder; its status.
int shell(const ScratchDir& dir, const std::string& command, std::string* out = nullptr) {
  const ProgramRun run = run_program_args("/bin/sh", dir.path(), {"-c", command});
  if (out != nullptr) {
    *out = run.out;
  }
  return run.status;
}

bool have(const ScratchDir& dir, const std::string& tool) {
  return shell(dir, "command -v " + tool + " >/dev/null") == 0;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// A long street of kind 1 along the bottom, a short one of kind 0 going
// up from its west end, and a path of kind 2; a title and tags that XML
// must escape.
V2StreetFile small_map() {
  V2StreetFile f;
  f.title = "Caf\xE9 <Main> & \x01more\r\n";
  f.segments = {{0, 1000, 0, 0, 0, 0x0001}, {0, 0, 0, 500, 0, 0x0000}, {200, 400, 100, 300, 0, 2}};
  f.addresses = {{100, "N", 198, "", "ST"}, {1, "&", 99, "", "<\xE9>"}, {0, "", 0, "", ""}};
  return f;
}

struct DrawnLine {
  double x1, y1, x2, y2;
};

// The value of attribute name in the element starting at from.
double attribute(const std::string& svg, std::size_t from, const std::string& name) {
  const std::size_t at = svg.find(" " + name + "=\"", from);
  EXPECT_NE(at, std::string::npos) << name;
  return at == std::string::npos ? 0 : std::stod(svg.substr(at + name.size() + 3));
}

DrawnLine drawn_line(const std::string& svg, int segment) {
  const std::size_t title = svg.find("<title>segment " + std::to_string(segment) + ":");
  const std::size_t line = svg.rfind("<line ", title);
  EXPECT_TRUE(title != std::string::npos && line != std::string::npos) << segment;
  if (title == std::string::npos || line == std::string::npos) {
    return {};
  }
  return {attribute(svg, line, "x1"), attribute(svg, line, "y1"), attribute(svg, line, "x2"),
          attribute(svg, line, "y2")};
}

TEST(SvgMap, OneLinePerSegmentWithItsTooltip) {
  ScratchDir dir;
  write_whole_file(dir.file("map.st"), build_v2_street_file(small_map()));
  ASSERT_EQ(run_program_args(STINFO_PROGRAM, dir.path(), {"--svg", "map.svg", "map.st"}).status, 0);
  const Bytes bytes = read_whole_file(dir.file("map.svg"));
  const std::string svg(bytes.begin(), bytes.end());
  EXPECT_EQ(count_of(svg, "<line "), 3U);
  EXPECT_NE(svg.find("<title>segment 0: (0, 0) to (1000, 0), kind 3 (old 1), subkind 0; "
                     "addresses 100 to 198 N ST</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>segment 1: (0, 0) to (0, 500), kind 1 (old 0), subkind 0; "
                     "addresses 1 to 99 &amp; &lt;\xC3\xA9&gt;</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("Caf\xC3\xA9 &lt;Main&gt; &amp; \xEF\xBF\xBDmore"), std::string::npos);
  // y points up: the street going north from (0, 0) is drawn upwards.
  const DrawnLine north = drawn_line(svg, 1);
  EXPECT_EQ(north.x1, north.x2);
  EXPECT_LT(north.y2, north.y1);
  ASSERT_TRUE(have(dir, "xmllint")) << "xmllint is not installed (Debian: libxml2-utils)";
  EXPECT_EQ(shell(dir, "xmllint --noout map.svg"), 0);
}

// The old file's map and the map of the set the translator makes of it
// colour each street alike, by its version 3.0 kind, and name the kinds
// alike in the legend.
TEST(SvgMap, OneStreetHasOneColourInBothMaps) {
  ScratchDir dir;
  ASSERT_TRUE(have(dir, "rsvg-convert")) << "rsvg-convert is not installed (Debian: librsvg2-bin)";
  write_whole_file(dir.file("map.st"), build_v2_street_file(small_map()));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "map\nout\n").status, 0);
  for (const char* input : {"map.st", "out"}) {
    SCOPED_TRACE(input);
    ASSERT_EQ(
        run_program_args(STINFO_PROGRAM, dir.path(), {"--overwrite", "--svg", "map.svg", input})
            .status,
        0);
    ASSERT_EQ(shell(dir, "rsvg-convert map.svg -o map.png"), 0);
    const Bytes bytes = read_whole_file(dir.file("map.svg"));
    const std::string svg(bytes.begin(), bytes.end());
    EXPECT_NE(svg.find(">kind 3 (old 1): 1 segment<"), std::string::npos);
    EXPECT_NE(svg.find(">kind 1 (old 0): 1 segment<"), std::string::npos);
    EXPECT_NE(svg.find(">kind 11 (old 2): 1 segment<"), std::string::npos);
    const DrawnLine street = drawn_line(svg, 0);
    const auto pixel = [&dir](double x, double y) {
      std::string colour;
      EXPECT_EQ(
          shell(dir,
                std::string("python3 ") + PNG_PIXEL_SCRIPT + " map.png " +
                    std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)),
                &colour),
          0);
      return colour;
    };
    // Three quarters along the street of old kind 1, clear of the path and
    // the other street: the colour of kind 3.
    EXPECT_EQ(pixel(street.x1 + 0.75 * (street.x2 - street.x1), street.y1), "#d62728\n");
    EXPECT_EQ(pixel(2, 2), "#ffffff\n");
  }
}

TEST(SvgMap, AMapWithoutSegmentsIsStillAPicture) {
  ScratchDir dir;
  V2StreetFile f;
  write_whole_file(dir.file("none.st"), build_v2_street_file(f));
  ASSERT_EQ(run_program_args(STINFO_PROGRAM, dir.path(), {"--svg", "none.svg", "none.st"}).status,
            0);
  const Bytes bytes = read_whole_file(dir.file("none.svg"));
  const std::string svg(bytes.begin(), bytes.end());
  EXPECT_EQ(count_of(svg, "<line "), 0U);
  EXPECT_NE(svg.find("no segments"), std::string::npos);
  if (have(dir, "xmllint")) {
    EXPECT_EQ(shell(dir, "xmllint --noout none.svg"), 0);
  }
}

TEST(SvgMap, AnUnwritableOutputIsTrouble) {
  ScratchDir dir;
  write_whole_file(dir.file("map.st"), build_v2_street_file(small_map()));
  const ProgramRun run =
      run_program_args(STINFO_PROGRAM, dir.path(), {"--svg", "no/such/folder/map.svg", "map.st"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "stinfo: no/such/folder/map.svg: cannot create: no such folder 'no/such/folder'\n");
}

}  // namespace
