#pragma once

// Two version 3.0 sets, field by field: what the records mean, not the
// bytes left behind terminators. Each difference names the record and the
// field, with the first side's value first. Against an old file the second
// side is the set the translator writes from it: "segment 17 flags: 0x0301
// in the set, 0x033b from the old file"; between two sets the sides are
// named: "segment 17 flags: 0x0301 in spring3, 0x033b in edited".
//
// Only the files both sides have read are compared: a missing file is
// reported once, by the loader, and gives no line of its own here.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "inspector/common/street_content.h"

namespace stinfo::report {

// old is an old file the translator reads; set is a decoded set.
std::vector<std::string> compare_with_translation(const common::StreetContent& old,
                                                  const common::StreetContent& set);

// first and second are decoded sets, named in the lines by their names.
std::vector<std::string> compare_sets(const common::StreetContent& first,
                                      const common::StreetContent& second);

// True when every file of the set was read, so a comparison saw it whole.
bool whole_set_read(const common::StreetContent& set);

// The first limit lines, one each, then "... and N more" for the rest.
void write_difference_lines(const std::vector<std::string>& differences, std::size_t limit,
                            std::ostream& out);

}  // namespace stinfo::report
