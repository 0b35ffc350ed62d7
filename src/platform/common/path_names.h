#pragma once

// What the inspector asks of names beyond opening its files: how a path
// is spelt (its folder, stem and extension, as written), whether a name
// leads to a file (the entries of a folder: folder_listing.h). A look-up that fails
// answers as if the name were not there, except name_exists, which cannot
// tell and so lets the open that follows say why.

#include <string>

namespace v2to3::platform {

// The path with "." and "x/.." parts and doubled slashes taken out, by its
// spelling alone.
std::string lexically_normal_path(const std::string& path);
// The folder part of a path as written; "." when it has none.
std::string folder_part(const std::string& path);
// The last component's extension, its last "." included ("" when none, or
// for a name such as ".profile"), and the component without it.
std::string extension_part(const std::string& path);
std::string stem_part(const std::string& path);

// True when something stands under the name (a link to nothing counts),
// or may: also when the look-up fails for another reason than the name's
// absence, such as a folder on the way that may not be searched.
bool name_exists(const std::string& path);
// The first folder on the way to the name that this process may not
// search (look up names in), as the path spells it ("." for the current
// folder); "" when there is none.
std::string unsearchable_folder(const std::string& path);
// True when the name leads to a regular file or a folder, links followed.
bool is_regular_file_name(const std::string& path);
bool is_folder_name(const std::string& path);
// True when both names lead to one existing file, links followed: the
// translator's question (is_same_file, file_names.h) for strings.
bool lead_to_one_file(const std::string& a, const std::string& b);

}  // namespace v2to3::platform
