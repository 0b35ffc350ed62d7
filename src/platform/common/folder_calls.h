#pragma once

// The layer's calls relative to an open folder (the *at family) and its
// folder listings, over Linux; as system_calls.h, each asks the fault seam
// first, with the name the call is given (for a rename or a link, its new
// name), then makes its call.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/common/fault_seam.h"

namespace v2to3::platform::sys {

// kind: kOpen, kCreate, kLookUp, kFolderRead (a folder opened to be
// listed), kFsync (to be synced), kLock, kUnnamedFile or kDelete (a folder
// opened to be emptied).
inline int openat(FaultOp kind, int folder_fd, const char* name, int flags, mode_t mode = 0) {
  if (fault_strikes(kind, name)) {
    return -1;
  }
  return ::openat(folder_fd, name, flags, mode);
}

inline int fstatat(int folder_fd, const char* name, struct stat* info, int flags) {
  if (fault_strikes(FaultOp::kLookUp, name)) {
    return -1;
  }
  return ::fstatat(folder_fd, name, info, flags);
}

inline int mkdirat(int folder_fd, const char* name, mode_t mode) {
  if (fault_strikes(FaultOp::kMkdir, name)) {
    return -1;
  }
  return ::mkdirat(folder_fd, name, mode);
}

inline int unlinkat(int folder_fd, const char* name, int flags) {
  if (fault_strikes(FaultOp::kDelete, name)) {
    return -1;
  }
  return ::unlinkat(folder_fd, name, flags);
}

inline int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  if (fault_strikes(FaultOp::kRename, to)) {
    return -1;
  }
  return ::renameat(from_folder, from, to_folder, to);
}

// A rename with a flag: failed as any rename, or its flag refused as by a
// file system without it.
inline int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flag) {
  if (fault_strikes(FaultOp::kRename, to) || fault_strikes(FaultOp::kRenameFlag, to)) {
    return -1;
  }
  return ::renameat2(from_folder, from, to_folder, to, flag);
}

inline int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  if (fault_strikes(FaultOp::kLink, to)) {
    return -1;
  }
  return ::linkat(from_folder, from, to_folder, to, flags);
}

inline int fchmodat(int folder_fd, const char* name, mode_t mode, int flags) {
  if (fault_strikes(FaultOp::kModeChange, name)) {
    return -1;
  }
  return ::fchmodat(folder_fd, name, mode, flags);
}

inline int fchownat(int folder_fd, const char* name, uid_t owner, gid_t group, int flags) {
  if (fault_strikes(FaultOp::kModeChange, name)) {
    return -1;
  }
  return ::fchownat(folder_fd, name, owner, group, flags);
}

// The listing of an open folder; it takes the descriptor over.
inline DIR* fdopendir(const char* about, int fd) {
  if (fault_strikes(FaultOp::kFolderRead, about)) {
    return nullptr;
  }
  return ::fdopendir(fd);
}

// The next entry; nullptr at the end (errno unchanged) or on an error.
inline dirent* readdir(const char* about, DIR* folder) {
  if (fault_strikes(FaultOp::kFolderRead, about)) {
    return nullptr;
  }
  return ::readdir(folder);
}

// As close (system_calls.h): struck, it still ends the listing.
inline int closedir(const char* about, DIR* folder) {
  if (fault_strikes(FaultOp::kFolderRead, about)) {
    const int error = errno;
    (void)::closedir(folder);
    errno = error;
    return -1;
  }
  return ::closedir(folder);
}

// Entries of an open folder as struct linux_dirent64 records; safe in a
// signal handler, since it never allocates. Bytes read, 0 at the end, or
// -1.
inline long getdents64(const char* about, int fd, void* buffer, std::size_t capacity) {
  if (fault_strikes(FaultOp::kFolderRead, about)) {
    return -1;
  }
  return ::syscall(SYS_getdents64, fd, buffer, capacity);
}

}  // namespace v2to3::platform::sys
