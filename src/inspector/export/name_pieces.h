#pragma once

// The pieces of a file's name, as plain text: the export names its files
// from OUT's name alone, without asking the file system. A piece is read
// as POSIX paths are: the last component after the last '/', its
// extension from its last '.' (none for a name that starts with its only
// dot, such as ".prj").

#include <string>

// "a/b.shp" -> "b.shp"; "b.shp" -> "b.shp".
std::string last_component(const std::string& path);
// "a/b.shp" -> "a/"; "b.shp" -> "" (the parent as a prefix to put a name
// behind, so that a bare name stays bare).
std::string folder_prefix(const std::string& path);
// "b.shp" -> ".shp"; "b" -> ""; ".prj" -> "".
std::string extension_of(const std::string& path);
// The last component without its extension: "a/b.shp" -> "b".
std::string stem_of(const std::string& path);
// path with its extension replaced by extension (which starts with '.').
std::string replace_extension(const std::string& path, const std::string& extension);
// The path without "." components and repeated slashes, and with "x/.."
// taken out where x is a name: "./a//b/../c" -> "a/c". No link is
// followed, so it is the same file only where no link is involved.
std::string lexically_normal(const std::string& path);
