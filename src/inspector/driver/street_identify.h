#pragma once

// Whether the first bytes of a file are those of a street file, of either
// version. GDAL asks this of every file any of its programs opens, so it
// looks at the bytes GDAL has already read and at nothing else, and it
// claims a file by its contents alone, never by its name.
//
// An old file is known by its header block's words: the first "Street",
// the fourth a version number such as "2.0" (which version is the
// loader's to judge, so that a file of another version is refused in the
// inspector's words). A file of a set by its identity ("STREET FILE1" to
// "STREET FILE3") and the version text "V3.0" at their offsets.

#include <cstddef>
#include <span>

enum class StreetFileKind { kNone, kOldFile, kSetMember };

StreetFileKind identify_street_bytes(std::span<const unsigned char> first_bytes);
