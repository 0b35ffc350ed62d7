// Names on the user's word: with names from carried words, the SVG map's
// tooltip and the viewer page's data name each segment by the name its
// carried word indexes, and a word outside the names table names nothing;
// without them, neither says a name.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "inspector/draw/html_page.h"
#include "inspector/draw/svg_map.h"
#include "inspector/load/old_file_loader.h"
#include "street_file_builder.h"

namespace {

using namespace stinfo::common;
using namespace stinfo::draw;
using namespace stinfo::load;

// Segment 0 carries 1, segment 1 carries 0, segment 2 carries 2, one past
// the last name. The second name needs escaping in XML and in the page.
StreetContent named_file() {
  V2StreetFile f;
  f.segments = {{0, 100, 0, 0, 1, 0x0001}, {0, 0, 0, 100, 0, 0x0001}, {0, 100, 0, 100, 2, 0}};
  f.names = {"WASHINGTON AVE", "<O'Hare> & \xC9"};
  f.addresses = {{200, "N", 298, "", "AVE"}, {1, "", 99, "", ""}, {5, "", 7, "", ""}};
  return load_old_street_file(build_v2_street_file(f), "named.st");
}

std::string svg_of(const StreetContent& content, const DrawOptions& options) {
  std::ostringstream out;
  write_svg_map(content, options, out);
  return out.str();
}

// The segments array of the page's data, as written.
std::string page_segments(const StreetContent& content, const DrawOptions& options) {
  std::ostringstream out;
  write_html_page(content, options, out);
  const std::string page = out.str();
  const std::size_t from = page.find("\"segments\":");
  const std::size_t to = page.find(",\"addresses\":", from);
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos);
  return from == std::string::npos || to == std::string::npos ? "" : page.substr(from, to - from);
}

TEST(DrawingNames, TheSvgTooltipNamesEachSegmentByItsCarriedWord) {
  const StreetContent content = named_file();
  const std::string named = svg_of(content, DrawOptions{.names_from_carried_word = true});
  for (const char* tooltip :
       {"<title>segment 0: (0, 0) to (100, 0), kind 3 (old 1), subkind 0; addresses 200 to 298 "
        "N AVE; name &lt;O'Hare&gt; &amp; \xC3\x89</title>",
        "<title>segment 1: (0, 0) to (0, 100), kind 3 (old 1), subkind 0; addresses 1 to 99  ; "
        "name WASHINGTON AVE</title>",
        // Carried word 2 is outside the table of two names.
        "<title>segment 2: (0, 0) to (100, 100), kind 1 (old 0), subkind 0; addresses 5 to 7  "
        "</title>"}) {
    EXPECT_NE(named.find(tooltip), std::string::npos) << tooltip;
  }
  const std::string plain = svg_of(content, DrawOptions{});
  EXPECT_EQ(plain.find("name"), std::string::npos);
  EXPECT_NE(plain.find("<title>segment 1: (0, 0) to (0, 100), kind 3 (old 1), subkind 0; "
                       "addresses 1 to 99  </title>"),
            std::string::npos);
}

TEST(DrawingNames, ThePageDataGivesEachSegmentItsNamesIndex) {
  const StreetContent content = named_file();
  EXPECT_EQ(page_segments(content, DrawOptions{.names_from_carried_word = true}),
            "\"segments\":[[0,0,100,0,1,1,1,0,3,1],[0,0,0,100,0,1,1,0,3,0],"
            "[0,0,100,100,2,0,0,0,1,null]]");
  EXPECT_EQ(page_segments(content, DrawOptions{}),
            "\"segments\":[[0,0,100,0,1,1,1,0,3],[0,0,0,100,0,1,1,0,3],[0,0,100,100,2,0,0,0,1]]");
}

}  // namespace
