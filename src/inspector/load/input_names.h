#pragma once

// How a name the user types leads to an old file or to a set's members,
// found as the translator finds a name: as typed, with .st added, or spelt
// so apart from letter case when exactly one name is.

#include <cstddef>
#include <string>

namespace stinfo::load {

inline constexpr const char* kSetExtensions[3] = {".st1", ".st2", ".st3"};

// The set file's extension index, 0 to 2, or -1 when path names no set file.
int set_member_index(const std::string& path);

// The member m of the set beside base, in the letter case found there.
std::string member_path(const std::string& base, std::size_t m, bool upper_case);

// Whether any member of the set base is there, in lower or upper case.
bool any_member_present(const std::string& base);

// The old file a name leads to; "" when none.
std::string old_file_for(const std::string& path);

// The base of the one set spelt as path apart from letter case; "" when
// there is none or more than one.
std::string set_apart_from_case(const std::string& path);

// The message for a name that leads to nothing: what it was looked for
// as, or which names match it apart from letter case.
std::string looked_for(const std::string& path, bool set_too);

}  // namespace stinfo::load
