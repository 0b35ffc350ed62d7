#pragma once

// stinfo --compare: whether a set is the translation of an old file, field
// by field, with the conversion's changes after the verdict; given two
// sets, what differs between them, field by field (two_sets_compare.h);
// or, given two folders, each old file of the first against its set in
// the second. Two old files are refused: what the conversion keeps of them
// is compared by comparing their sets.

#include <ostream>

#include "inspector/command/stinfo_options.h"

namespace stinfo::command {

int compare(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace stinfo::command
