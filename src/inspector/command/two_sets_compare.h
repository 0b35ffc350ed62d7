#pragma once

// stinfo --compare A B of two version 3.0 sets, as after an editing
// session: every field that differs, by record, through the same
// comparison as a set against its old file but with no conversion rule
// applied, then a verdict line that says whether the two are the same.
// The problems of each set go to standard error and are counted in the
// verdict. Statuses as cmp and diff: 0 the same, 1 differences or
// problems, 2 a set that cannot be read.

#include <ostream>

#include "inspector/command/stinfo_options.h"
#include "inspector/load/street_input.h"

namespace stinfo::command {

// first holds a set; second is NEW as loaded, a set or what went wrong.
int compare_two_sets(const Options& o, const load::LoadedInput& first,
                     const load::LoadedInput& second, std::ostream& out, std::ostream& err);

}  // namespace stinfo::command
