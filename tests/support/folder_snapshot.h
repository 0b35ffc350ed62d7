#pragma once

// Everything a folder holds, to tell whether a run left it exactly as it
// was: each entry below it by relative path, with its kind and its bytes
// (a file), its target (a link) or nothing more (a folder, a device).

#include <map>
#include <string>

using FolderSnapshot = std::map<std::string, std::string>;

FolderSnapshot snapshot_folder(const std::string& path);

// The entries of the folder itself whose names start with a dot and were
// not in before: what a run left of its own.
std::string new_hidden_entries(const FolderSnapshot& before, const FolderSnapshot& after);
