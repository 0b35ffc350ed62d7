#include "platform/common/folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/error_words.h"
#include "platform/common/folder_calls.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

int list_folder(int folder_fd, std::vector<std::string>& names) {
  // fdopendir takes the descriptor it is given: listed through a copy.
  UniqueFd copy(
      sys::openat(FaultOp::kFolderRead, folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!copy) {
    return errno;
  }
  DIR* folder = sys::fdopendir(nullptr, copy.get());
  if (folder == nullptr) {
    return errno;
  }
  (void)copy.release();
  errno = 0;
  while (const dirent* entry = sys::readdir(nullptr, folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int error = errno;
  (void)sys::closedir(nullptr, folder);
  return error;
}

std::optional<std::vector<std::string>> folder_entry_names(const std::string& folder,
                                                           std::string& reason) {
  int error = 0;
  std::vector<std::string> names;
  const UniqueFd opened(
      sys::open(FaultOp::kLookUp, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
