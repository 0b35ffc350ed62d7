#pragma once

// stinfo --compare: whether a set is the translation of an old file, field
// by field, with the conversion's changes after the verdict; or, given two
// folders, each old file of the first against its set in the second.

#include <ostream>

#include "inspector/command/stinfo_options.h"

int compare(const Options& o, std::ostream& out, std::ostream& err);
