/*
 * Examines names, creates and syncs files, and moves them onto their final names, turning failed
 * system calls into errno values. A new file typically goes through create_new_file, write_fully
 * and sync_and_close before one of the renames gives it its final name. Syncing the folder with
 * sync_path afterwards makes the rename itself last.
 */
#include "platform/output_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"

namespace {

FileIdentity identity_from(const struct stat& info) {
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

// Reads errno, so the system call must be made in the argument itself, with nothing run in
// between.
int result_of(int status) {
  return status == 0 ? 0 : errno;
}

// The refusals of a file system that does not know RENAME_NOREPLACE.
bool refuses_flag(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

NameState examine_name(const std::string& path) {
  NameState state;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    // ENOENT leaves the defaults, kAbsent with error 0; a caller must check error before trusting
    // kAbsent.
    if (errno != ENOENT) {
      state.error = errno;
    }
    return state;
  }
  if (S_ISLNK(info.st_mode)) {
    state.is_link = true;
    // Overwrites info with the target's facts, so kind and identity below describe the target. A
    // link to nothing returns is_link true, kAbsent and error 0.
    if (::stat(path.c_str(), &info) != 0) {
      // A link to nothing, or to something this process cannot reach.
      state.error = errno == ENOENT ? 0 : errno;
      return state;
    }
  }
  state.kind = file_kind_of_mode(info.st_mode);
  state.identity = identity_from(info);
  return state;
}

std::optional<FileIdentity> identity_of_path(const std::string& path) {
  struct stat info {};
  // Any failure gives nullopt, a folder that may not be searched as much as a missing file.
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return identity_from(info);
}

std::optional<FileIdentity> identity_of_descriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return std::nullopt;
  }
  return identity_from(info);
}

int create_new_file(const std::string& path, int& fd) {
  do {
    // O_EXCL makes an existing name fail instead of being opened. The umask cuts 0666 down: 022
    // leaves 0644.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int write_fully(int fd, const void* data, std::size_t length) {
  return write_all_bytes(fd, data, length);
}

int sync_and_close(int fd) {
  const int synced = result_of(::fsync(fd));
  // A close interrupted by a signal has still released the descriptor.
  const int closed = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  // The sync's error comes first, as the earlier failure: EIO from fsync is returned even when the
  // close succeeds.
  return synced != 0 ? synced : closed;
}

int sync_path(const std::string& path) {
  int fd = -1;
  do {
    // Read-only is enough for fsync, and a folder cannot be opened for writing.
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return errno;
  }
  int synced = result_of(::fsync(fd));
  // Some file systems cannot sync a folder; what they hold is as safe as
  // they make it.
  if (synced == EINVAL) {
    synced = 0;
  }
  (void)::close(fd);
  return synced;
}

int rename_replacing(const std::string& from, const std::string& to) {
  return result_of(::rename(from.c_str(), to.c_str()));
}

int rename_without_replacing(const std::string& from, const std::string& to) {
  const int renamed =
      result_of(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
  if (!refuses_flag(renamed)) {
    return renamed;
  }
  const int linked = rename_by_link(from, to);
  // EPERM is how link answers on a file system without hard links. Other results are final, so
  // EEXIST from the link never reaches the plain rename.
  if (linked != EPERM && !refuses_flag(linked)) {
    return linked;
  }
  struct stat info {};
  // lstat finds a link to nothing as well, so such a name counts as taken.
  if (::lstat(to.c_str(), &info) == 0) {
    return EEXIST;
  }
  return rename_replacing(from, to);
}

int rename_by_link(const std::string& from, const std::string& to) {
  // link() fails with EEXIST on any name that exists, as the flag would.
  const int linked = result_of(::link(from.c_str(), to.c_str()));
  // From here both names lead to the file. The result is 0 even if the unlink fails, since the
  // name to is already in place.
  if (linked == 0) {
    (void)::unlink(from.c_str());
  }
  return linked;
}

int link_name(const std::string& from, const std::string& to) {
  return result_of(::link(from.c_str(), to.c_str()));
}

int remove_name(const std::string& path) {
  return result_of(::unlink(path.c_str()));
}
