#pragma once

// The pairs of a folder compare: each old file of OLD_DIR (a name ending
// in .st in any letter case) with the set of the same base name in
// NEW_DIR, the exact base name first, else the one set spelt so apart
// from letter case, as a loop over the folder with the translator makes
// them.

#include <optional>
#include <string>
#include <vector>

namespace stinfo::command {

struct FolderPair {
  std::string old_file;  // OLD_DIR/NAME.st
  std::string set;       // NEW_DIR/NAME, the set's base; "" when there is none
};

// The pairs in the old files' name order; none, with the reason, when a
// folder cannot be read.
std::optional<std::vector<FolderPair>> pair_folders(const std::string& old_dir,
                                                    const std::string& new_dir,
                                                    std::string& reason);

}  // namespace stinfo::command
