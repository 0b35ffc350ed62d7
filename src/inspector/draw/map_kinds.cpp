#include "inspector/draw/map_kinds.h"

#include "format/conversion_rules.h"

namespace stinfo::draw {

namespace {

// The kind field has four bits.
constexpr std::uint16_t kKindValues = 16;

// One colour per version 3.0 kind, all apart on white. The four kinds the
// conversion gives (1, 3, 11, 12) take the four most distinct ones.
const char* const kPalette[kKindValues] = {
    "#7f7f7f", "#1f77b4", "#8c564b", "#d62728", "#e377c2", "#bcbd22", "#17becf", "#000080",
    "#800000", "#008080", "#808000", "#2ca02c", "#ff7f0e", "#9467bd", "#ff00ff", "#000000"};

// "–" in UTF-8, between the ends of a run of old kinds.
constexpr const char* kEnDash = "\xE2\x80\x93";

}  // namespace

std::uint16_t map_kind_of_segment(const common::StreetContent& content, std::size_t index) {
  const std::uint16_t kind = segment_kind(content, index);
  return content.format == common::StreetFormat::kOldFile ? v2to3::format::map_kind(kind) : kind;
}

std::map<std::uint16_t, std::size_t> map_kind_counts(const common::StreetContent& content) {
  std::map<std::uint16_t, std::size_t> counts;
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    ++counts[map_kind_of_segment(content, i)];
  }
  return counts;
}

std::string kind_colour(std::uint16_t new_kind) {
  return kPalette[new_kind % kKindValues];
}

std::string kind_label(std::uint16_t new_kind) {
  // The old kinds that map to new_kind, as runs of consecutive values.
  std::string olds;
  std::uint16_t old = 0;
  while (old < kKindValues) {
    if (v2to3::format::map_kind(old) != new_kind) {
      ++old;
      continue;
    }
    std::uint16_t last = old;
    while (last + 1 < kKindValues && v2to3::format::map_kind(last + 1) == new_kind) {
      ++last;
    }
    olds += (olds.empty() ? "" : ", ") + std::to_string(old);
    if (last != old) {
      olds += kEnDash + std::to_string(last);
    }
    old = static_cast<std::uint16_t>(last + 1);
  }
  return "kind " + std::to_string(new_kind) +
         (olds.empty() ? " (no old kind)" : " (old " + olds + ")");
}

}  // namespace stinfo::draw
