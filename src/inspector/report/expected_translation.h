#pragma once

// The set the translator writes from an old street file, as decoded
// content, built with the shared conversion rules: one new segment per old
// one, the title cut at its carriage return and to 84 characters, P1, the
// bounds over the segments, one address record per segment for as many as
// the old file has whole records, and the names.

#include "inspector/common/street_content.h"

namespace stinfo::report {

// old must be an old file the translator reads (not refused).
common::StreetContent expected_translation(const common::StreetContent& old);

}  // namespace stinfo::report
