/*
 * Collects the names first, then looks them up relative to the same descriptor; the first failure
 * ends the listing.
 */
#include "platform/publish/folder_entries.h"

#include <cerrno>
#include <string>
#include <utility>

#include "platform/common/file_status.h"
#include "platform/common/folder_calls.h"
#include "platform/common/folder_listing.h"

namespace v2to3::platform {

int list_folder_entries(int folder_fd, std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  if (const int error = list_folder(folder_fd, names); error != 0) {
    return error;
  }
  for (std::string& name : names) {
    struct stat info {};
    // An entry removed since the names were read fails the whole call with ENOENT. Entries already
    // appended stay in the caller's list.
    if (sys::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno;
    }
    FolderEntry e;
    e.name = std::move(name);
    e.is_link = S_ISLNK(info.st_mode);
    // A link gets kOther, whatever it leads to.
    e.kind = e.is_link ? FileKind::kOther : file_kind_of_mode(info.st_mode);
    e.links = static_cast<std::uint64_t>(info.st_nlink);
    e.size = is_regular_file(info) ? static_cast<std::uint64_t>(info.st_size) : 0;
    entries.push_back(e);
  }
  return 0;
}

}  // namespace v2to3::platform
