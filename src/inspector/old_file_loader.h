#pragma once

// Decodes the bytes of an old street file (version 1.0 or 2.0) as far as
// they go, recording each problem: whatever the translator would refuse or
// stop on, each truncated part with the byte where the file ends, counts
// outside the tables' capacities, texts without terminators, and an
// address area that does not give one whole record per segment.

#include <span>
#include <string>

#include "inspector/street_content.h"

StreetContent load_old_street_file(std::span<const unsigned char> bytes, const std::string& name);
