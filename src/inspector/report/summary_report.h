#pragma once

// The summary a person reads at a glance: the format and version, the
// header and identity texts, title, P1, the counts, the stored bounds and
// those the segments span, the segments of each kind and subkind, and one
// line per problem and per note. An old file's summary lists the
// conversion's changes to it (conversion_changes.h) before its notes; the
// summary says when every carried word indexes the names table.

#include <ostream>
#include <string>

#include "inspector/common/street_content.h"

namespace stinfo::report {

// aside follows the name on the first line (which of two inputs was read).
void write_summary(const common::StreetContent& content, std::ostream& out,
                   const std::string& aside = "");

// Each problem as "stinfo: FILE: what is wrong", for standard error.
void write_problem_messages(const common::StreetContent& content, std::ostream& err);

}  // namespace stinfo::report
