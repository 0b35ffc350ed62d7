#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace stinfo::load {

// The entries of path's folder that name, apart from letter case, its
// last component with one of the extensions (none: the component itself),
// each as a path beside path, its extension dropped when extensions are
// given; sorted, without repeats.
std::vector<std::string> spelt_apart_from_case(const std::string& path,
                                               std::initializer_list<const char*> extensions = {});

}  // namespace stinfo::load
