#pragma once

// Whether the first bytes of a file are those of a street file, of either
// version. GDAL asks this of every file any of its programs opens, so it
// looks at the bytes GDAL has already read and at nothing else, and it
// claims a file by its contents alone, never by its name.
//
// An old file is known by its 100-byte header block, which the file fills
// and whose text ends with a zero inside it: printable words, the first
// "Street", the fourth a version such as "2.0" (a digit, a point, a
// digit; which version is the loader's to judge, so that a file of
// another version is refused in the inspector's words). A file of a set
// by its 300-byte header: the identity ("STREET FILE1" to "STREET FILE3")
// and a version text such as "V3.0", each ending inside its field. Each
// member of a set is claimed alike, whatever its version says: the set is
// then opened and its version judged by the loader.

#include <cstddef>
#include <span>

enum class StreetFileKind { kNone, kOldFile, kSetMember };

StreetFileKind identify_street_bytes(std::span<const unsigned char> first_bytes);
