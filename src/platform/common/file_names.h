#pragma once

// What the conversion asks of the file system about names, beyond opening
// and deleting files. A look-up that fails answers as if the name were not
// there: no readable file, no match in another case, not the same file.

#include <cstddef>

namespace v2to3::platform {

// True when the path names a regular file (links followed) that this
// process can open for reading.
bool is_readable_regular_file(const char* path);

// Files carried over from systems that ignore letter case are often spelt
// CHICAGO.ST. When the folder of the path holds exactly one entry whose name
// equals the path's last component apart from ASCII letter case, rewrites
// that component in place with the entry's spelling and answers true.
bool match_name_ignoring_case(char* path);

// True when both paths name existing files and they are the same file (same
// device and inode, or volume and file index, links followed); also when a
// look-up fails in a way that cannot tell (an I/O error), since then they
// may be.
bool is_same_file(const char* a, const char* b);

}  // namespace v2to3::platform
