#pragma once

// The one listing of a folder's names, "." and ".." left out, in the order
// the file system gives them; the folder removal of a signal handler keeps
// its own (visit_entries_signal_safe, folder_removal.h), since this one
// allocates.

#include <optional>
#include <string>
#include <vector>

namespace v2to3::platform {

// The names in an open (O_RDONLY or O_PATH) folder, appended to names; 0, or
// the errno value of the failure.
int list_folder(int folder_fd, std::vector<std::string>& names);

// The names of the folder by that name, sorted byte by byte; none, with
// the reason in words, when it cannot be read.
std::optional<std::vector<std::string>> folder_entry_names(const std::string& folder,
                                                           std::string& reason);

}  // namespace v2to3::platform
