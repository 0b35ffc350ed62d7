#include "platform/common/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/error_words.h"
#include "platform/common/fault_seam.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

int list_folder(int folder_fd, std::vector<std::string>& names) {
  if (fault_strikes(FaultOp::kFolderRead, nullptr)) {
    return errno;
  }
  // fdopendir takes the descriptor it is given: listed through a copy.
  const int copy = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) {
    return errno;
  }
  DIR* folder = ::fdopendir(copy);
  if (folder == nullptr) {
    const int error = errno;
    close_descriptor(copy);
    return error;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int error = errno;
  (void)::closedir(folder);
  return error;
}

std::optional<std::vector<std::string>> folder_entry_names(const std::string& folder,
                                                           std::string& reason) {
  int error = 0;
  std::vector<std::string> names;
  const UniqueFd opened(fault_strikes(FaultOp::kLookUp, folder.c_str())
                            ? -1
                            : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!opened) {
    error = errno;
  } else {
    error = list_folder(opened.get(), names);
  }
  if (error != 0) {
    reason = error_words(error);
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace v2to3::platform
