/*
 * Finds how a typed path is spelt on disk when it differs in letter case alone. The folder is
 * listed once, and each entry is compared in lower case, whole or by its stem when extensions are
 * given. An unreadable folder gives an empty list, as no match does.
 */
#include "inspector/load/names_apart_from_case.h"

#include <algorithm>

#include "platform/common/ascii_case.h"
#include "platform/common/folder_listing.h"
#include "platform/common/path_names.h"
#include "platform/common/path_separator.h"

namespace stinfo::load {

std::vector<std::string> spelt_apart_from_case(const std::string& path,
                                               std::initializer_list<const char*> extensions) {
  const std::string written_folder = v2to3::platform::folder_prefix(path);
  const std::string folder = written_folder.empty() ? "." : written_folder;
  const std::string component = v2to3::platform::last_component(path);
  std::string why;
  const std::optional<std::vector<std::string>> entries =
      v2to3::platform::folder_entry_names(folder, why);
  std::vector<std::string> found;
  if (component.empty() || !entries) {
    return found;
  }
  // The folder part as typed, so the "." used for listing does not show up in the results.
  const std::string prefix = path.substr(0, path.size() - component.size());
  for (const std::string& entry : *entries) {
    const std::string ext = v2to3::platform::ascii_lower(v2to3::platform::extension_part(entry));
    const bool with_extension = std::any_of(extensions.begin(), extensions.end(),
                                            [&ext](const char* e) { return ext == e; });
    if (extensions.size() == 0 &&
        v2to3::platform::ascii_lower(entry) == v2to3::platform::ascii_lower(component)) {
      found.push_back(prefix + entry);
    } else if (with_extension && v2to3::platform::ascii_lower(v2to3::platform::stem_part(entry)) ==
                                     v2to3::platform::ascii_lower(component)) {
      found.push_back(prefix + v2to3::platform::stem_part(entry));
    }
  }
  std::sort(found.begin(), found.end());
  // Mix.st1 and Mix.st2 both give Mix, so repeats must go or one set would count as two.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace stinfo::load
