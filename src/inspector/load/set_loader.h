#pragma once

// Decodes a version 3.0 set from its three files, recording each problem:
// a missing file, a header cut short, a wrong identity or version text, a
// file size that does not match its header's count and record size,
// counts outside the tables' capacities, texts without terminators, bounds
// that do not contain the segments, flag bits that no old kind could give,
// and more address records than segments.
//
// What the translator itself writes is never a problem but a note: the
// fixed box of a one-segment map, fewer address records than segments.
// Bytes left behind a terminator in the address tags carry nothing, so
// they are not looked at.
//
// Each file is read up to the tables' capacities and no further.

#include <string>

#include "inspector/common/street_content.h"
#include "inspector/load/byte_source.h"

namespace stinfo::load {

struct SetMember {
  std::string file;                    // its name, for messages
  const ByteSource* source = nullptr;  // none when it could not be read
  std::string unreadable;              // why not
  bool present = false;                // there all the same: unreadable, not missing
};

common::StreetContent load_street_set(const std::string& base, const SetMember (&members)[3]);

}  // namespace stinfo::load
