#pragma once

// Where a typed name's last path component begins, by the separators of the
// platform: "/" on Linux, where "\" is an ordinary character of a name;
// "/" and "\" on Windows, as on DOS.

#include <cstddef>

// The offset of the first character after the last separator of path; 0
// when it has none.
std::size_t last_component_start(const char* path);
