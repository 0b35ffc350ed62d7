#pragma once

// Every record, one line each in aligned columns, with its index: the
// segments, the address records (the old range or both new ranges, and the
// tags) and the street names.

#include <ostream>

#include "inspector/common/street_content.h"

namespace stinfo::report {

// With names_by_word the segments get a last column, the street name
// each carried word indexes (empty when it indexes none).
void write_records(const common::StreetContent& content, std::ostream& out,
                   bool names_by_word = false);

}  // namespace stinfo::report
