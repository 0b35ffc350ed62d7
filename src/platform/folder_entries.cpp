#include "platform/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int list_folder(const std::string& path, std::vector<FolderEntry>& entries) {
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) {
    return errno;
  }
  const int fd = ::dirfd(folder);
  int error = 0;
  for (;;) {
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
    e.size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    entries.push_back(e);
  }
  (void)::closedir(folder);
  return error;
}

int remove_folder_tree(const std::string& path) {
  std::vector<FolderEntry> entries;
  int error = list_folder(path, entries);
  for (const FolderEntry& e : entries) {
    const std::string inner = path + "/" + e.name;
    const int removed = e.kind == FileKind::kFolder && !e.is_link
                            ? remove_folder_tree(inner)
                            : (::unlink(inner.c_str()) == 0 ? 0 : errno);
    error = error != 0 ? error : removed;
  }
  if (::rmdir(path.c_str()) != 0 && error == 0) {
    error = errno;
  }
  return error;
}

int resize_file(const std::string& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    return errno;
  }
  const int error = ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
  (void)::close(fd);
  return error;
}

bool available_bytes(const std::string& path, std::uint64_t& bytes) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) {
    return false;
  }
  bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  return true;
}
