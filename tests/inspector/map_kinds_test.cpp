// The kinds a map draws: an old file's kinds through the conversion's
// mapping, a set's as they stand, one colour each, and legend labels that
// name the old kinds behind each new one.

#include "inspector/draw/map_kinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace stinfo::common;
using namespace stinfo::draw;
using namespace v2to3::format;

TEST(MapKinds, LabelsNameTheOldKindsThatBecomeEachKind) {
  const struct {
    std::uint16_t kind;
    const char* label;
  } cases[] = {
      {1, "kind 1 (old 0)"},
      {3, "kind 3 (old 1)"},
      {11, "kind 11 (old 2)"},
      {12,
       "kind 12 (old 3\xE2\x80\x93"
       "15)"},  // a run of old kinds, with an en dash
      {0, "kind 0 (no old kind)"},
      {5, "kind 5 (no old kind)"},
      {15, "kind 15 (no old kind)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_label(c.kind), c.label) << c.kind;
  }
}

TEST(MapKinds, AnOldFilesKindsAreMappedAndASetsKept) {
  const struct {
    StreetFormat format;
    std::uint16_t word;  // attributes of an old file, flags of a set
    std::uint16_t kind;
  } cases[] = {
      // Old kinds 0, 1, 2, 3 and 15, with subkinds and unused bits that
      // must not change the kind.
      {StreetFormat::kOldFile, 0x0000, 1},
      {StreetFormat::kOldFile, 0x0101, 3},
      {StreetFormat::kOldFile, 0xF0F2, 11},
      {StreetFormat::kOldFile, 0x0203, 12},
      {StreetFormat::kOldFile, 0x000F, 12},
      // A set's kinds as they stand, those no old kind gives too.
      {StreetFormat::kNewSet, 0x0301, 1},
      {StreetFormat::kNewSet, 0x0315, 5},
      {StreetFormat::kNewSet, 0x030C, 12},
      {StreetFormat::kNewSet, 0x0300, 0},
  };
  for (const auto& c : cases) {
    StreetContent content;
    content.format = c.format;
    content.old_segments.push_back(SegmentRecordV2{0, 0, 0, 0, 0, c.word});
    content.new_segments.push_back(SegmentRecordV3{0, 0, 0, 0, 0, c.word});
    EXPECT_EQ(map_kind_of_segment(content, 0), c.kind) << std::hex << c.word;
  }
}

TEST(MapKinds, EveryKindHasAColourOfItsOwn) {
  std::set<std::string> colours;
  for (std::uint16_t kind = 0; kind < 16; ++kind) {
    const std::string colour = kind_colour(kind);
    EXPECT_EQ(colour.size(), 7U) << kind;
    EXPECT_EQ(colour[0], '#') << kind;
    EXPECT_NE(colour, "#ffffff") << "the background's colour, kind " << kind;
    colours.insert(colour);
  }
  EXPECT_EQ(colours.size(), 16U);
}

}  // namespace
