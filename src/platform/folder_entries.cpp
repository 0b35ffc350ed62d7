/*
 * Lists a folder that the caller holds open, describing each entry without following links.
 * Entries are appended to the caller's vector, and those gathered before a failure stay there.
 */
#include "platform/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int list_folder(int folder_fd, std::vector<FolderEntry>& entries) {
  // Opening "." anew gives the listing its own read position and a descriptor that closedir may
  // close, while folder_fd stays open for the caller.
  const int readable = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) {
    return errno;
  }
  DIR* folder = ::fdopendir(readable);
  if (folder == nullptr) {
    const int error = errno;
    (void)::close(readable);
    return error;
  }
  const int fd = ::dirfd(folder);
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    FolderEntry e;
    e.name = entry->d_name;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      error = errno;
      break;
    }
    e.is_link = S_ISLNK(info.st_mode);
    e.kind = e.is_link ? FileKind::kOther : file_kind_of_mode(info.st_mode);
    e.links = static_cast<std::uint64_t>(info.st_nlink);
    e.size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    entries.push_back(e);
  }
  (void)::closedir(folder);
  return error;
}
