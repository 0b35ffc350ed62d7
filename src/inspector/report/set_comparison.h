#pragma once

// Whether a version 3.0 set is the translation of an old street file,
// field by field: what the records mean, not the bytes left behind
// terminators. Each difference names the record and the field, with the
// set's value first: "segment 17 flags: 0x0301 in the set, 0x033b from the
// old file".

#include <string>
#include <vector>

#include "inspector/common/street_content.h"

// old is an old file the translator reads; set is a decoded set.
std::vector<std::string> compare_with_translation(const StreetContent& old,
                                                  const StreetContent& set);
