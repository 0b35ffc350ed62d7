#pragma once

// Decodes a version 3.0 set from the bytes of its three files, recording
// each problem: a missing file, a header cut short, a wrong identity or
// version text, a file size that does not match its header's count and
// record size, counts outside the tables' capacities, texts without
// terminators, bounds that do not contain the segments, flag bits that no
// old kind could give, and more address records than segments.
//
// What the translator itself writes from a sound file is never a problem:
// the fixed box of a one-segment map is a note, and bytes left behind a
// terminator in the address tags carry nothing, so they are not looked at.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspector/street_content.h"

struct SetMember {
  std::string file;                                 // its name, for messages
  std::optional<std::vector<unsigned char>> bytes;  // none when it could not be read
  std::string unreadable;                           // why not
};

StreetContent load_street_set(const std::string& base, const SetMember (&members)[3]);
