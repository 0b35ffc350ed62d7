#include "inspector/command/folder_pairs.h"

#include <set>

#include "platform/common/ascii_case.h"
#include "platform/common/folder_listing.h"
#include "platform/common/path_names.h"

namespace stinfo::command {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The base names of the sets in a folder: every name one of whose files
// is there, in whichever letter case.
std::set<std::string> set_bases(const std::vector<std::string>& entries) {
  std::set<std::string> bases;
  for (const std::string& entry : entries) {
    const std::string ext = v2to3::platform::ascii_lower(v2to3::platform::extension_part(entry));
    if (ext == ".st1" || ext == ".st2" || ext == ".st3") {
      bases.insert(v2to3::platform::stem_part(entry));
    }
  }
  return bases;
}

// The set of base in bases: the exact name, else the one name equal to it
// apart from letter case; "" when there is none or more than one.
std::string set_for(const std::string& base, const std::set<std::string>& bases) {
  if (bases.contains(base)) {
    return base;
  }
  std::string found;
  for (const std::string& candidate : bases) {
    if (v2to3::platform::ascii_lower(candidate) == v2to3::platform::ascii_lower(base)) {
      if (!found.empty()) {
        return "";
      }
      found = candidate;
    }
  }
  return found;
}

}  // namespace

std::optional<std::vector<FolderPair>> pair_folders(const std::string& old_dir,
                                                    const std::string& new_dir,
                                                    std::string& reason) {
  std::string why;
  const auto old_entries = v2to3::platform::folder_entry_names(old_dir, why);
  if (!old_entries) {
    reason = old_dir + ": cannot read the folder: " + why;
    return std::nullopt;
  }
  const auto new_entries = v2to3::platform::folder_entry_names(new_dir, why);
  if (!new_entries) {
    reason = new_dir + ": cannot read the folder: " + why;
    return std::nullopt;
  }
  const std::set<std::string> bases = set_bases(*new_entries);
  std::vector<FolderPair> pairs;
  for (const std::string& entry : *old_entries) {
    const std::string path = joined(old_dir, entry);
    if (v2to3::platform::ascii_lower(v2to3::platform::extension_part(entry)) != ".st" ||
        v2to3::platform::is_folder_name(path)) {
      continue;
    }
    const std::string set = set_for(v2to3::platform::stem_part(entry), bases);
    pairs.push_back({path, set.empty() ? "" : joined(new_dir, set)});
  }
  return pairs;
}

}  // namespace stinfo::command
