#pragma once

// The summary a person reads at a glance: the format and version, the
// header and identity texts, title, P1, the counts, the stored bounds and
// those the segments span, the segments of each kind and subkind, and one
// line per problem and per note.

#include <ostream>

#include "inspector/common/street_content.h"

void write_summary(const StreetContent& content, std::ostream& out);

// Each problem as "stinfo: FILE: what is wrong", for standard error.
void write_problem_messages(const StreetContent& content, std::ostream& err);
