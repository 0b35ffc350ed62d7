#pragma once

// Every record, one line each in aligned columns, with its index: the
// segments, the address records (the old range or both new ranges, and the
// tags) and the street names.

#include <ostream>

#include "inspector/common/street_content.h"

void write_records(const StreetContent& content, std::ostream& out);
