#pragma once

// Decodes an old street file (version 1.0 or 2.0) as far as it goes.
// Problems are what the translator would refuse or stop on: another
// first or fourth header word, each truncated part with the byte where the
// file ends, counts outside the tables' capacities, a parameter block of
// fewer than eight numbers. Notes are what it reads and converts all the
// same: texts without terminators, and an address area that does not give
// one whole record per segment.
//
// The file is read as far as the address records of its segments; the
// records behind them are counted from its size and never read, so a file
// costs the same however far its address area runs on.

#include <span>
#include <string>

#include "inspector/common/street_content.h"
#include "inspector/load/byte_source.h"

namespace stinfo::load {

common::StreetContent load_old_street_file(const ByteSource& source, const std::string& name);
common::StreetContent load_old_street_file(std::span<const unsigned char> bytes,
                                           const std::string& name);

}  // namespace stinfo::load
