#pragma once

// The kinds a map shows, the same for both versions: every segment is
// drawn by its version 3.0 kind, an old file's kind taken through the
// conversion's mapping first, so one street has one colour in the map of
// an old file and in the map of the set converted from it. One palette
// gives each version 3.0 kind its colour, and the legend names each kind
// with the old kinds that become it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "inspector/common/street_content.h"

namespace stinfo::draw {

// The version 3.0 kind of segment index, of either version: a set's own,
// or an old file's kind mapped as the conversion maps it.
std::uint16_t map_kind_of_segment(const common::StreetContent& content, std::size_t index);

// The number of segments of each version 3.0 kind present, by kind.
std::map<std::uint16_t, std::size_t> map_kind_counts(const common::StreetContent& content);

// The colour of a version 3.0 kind (its low four bits), "#rrggbb".
std::string kind_colour(std::uint16_t new_kind);

// The legend's name of a version 3.0 kind with the old kinds that become
// it: "kind 3 (old 1)", "kind 12 (old 3–15)" (an en dash), or
// "kind 5 (no old kind)".
std::string kind_label(std::uint16_t new_kind);

}  // namespace stinfo::draw
