#pragma once

// The layer's file calls by path or by descriptor, over Linux: each asks
// the fault seam first and then makes its call, so no call of the file
// layer can pass the seam by. The rest of src/platform/ calls these, never
// the system's functions themselves (the calls relative to a folder and the
// folder listings are in folder_calls.h; the table of calls and the kinds
// each may be failed with is system_call_table.h).
//
// A wrapper whose call means several things takes the seam's kind from its
// caller; one whose call means one thing asks its own. Calls by descriptor
// take the file they are for (about: a path or a name, nullptr for none),
// which is what the seam matches. A struck call sets errno to the fault's
// error and answers as the failing call would, without making it; but a
// struck close still closes, since a failed close has released its
// descriptor all the same. The programs install no seam, so each costs one
// load and one branch. The seam asks nothing that a signal handler may not
// do (fault_seam.h), so the handlers use these too.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <stdlib.h>

#include <cerrno>
#include <cstddef>

#include "platform/common/fault_seam.h"

namespace v2to3::platform::sys {

// By path.

// kind: kOpen, kCreate, kLookUp or kLock.
inline int open(FaultOp kind, const char* path, int flags, mode_t mode = 0) {
  if (fault_strikes(kind, path)) {
    return -1;
  }
  return ::open(path, flags, mode);
}

inline int stat(const char* path, struct stat* info) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return -1;
  }
  return ::stat(path, info);
}

inline int lstat(const char* path, struct stat* info) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return -1;
  }
  return ::lstat(path, info);
}

inline int access(const char* path, int mode) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return -1;
  }
  return ::access(path, mode);
}

inline int faccessat(int folder_fd, const char* path, int mode, int flags) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return -1;
  }
  return ::faccessat(folder_fd, path, mode, flags);
}

// The path with every link resolved, allocated (std::free it); nullptr.
inline char* realpath(const char* path) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return nullptr;
  }
  return ::realpath(path, nullptr);
}

inline ssize_t readlink(const char* path, char* target, std::size_t capacity) {
  if (fault_strikes(FaultOp::kLookUp, path)) {
    return -1;
  }
  return ::readlink(path, target, capacity);
}

inline int unlink(const char* path) {
  if (fault_strikes(FaultOp::kDelete, path)) {
    return -1;
  }
  return ::unlink(path);
}

inline int statvfs(const char* path, struct statvfs* info) {
  if (fault_strikes(FaultOp::kFreeSpace, path)) {
    return -1;
  }
  return ::statvfs(path, info);
}

// By descriptor.

// kind: kRead, or kLookUp for a read that judges a file.
inline ssize_t pread(FaultOp kind, const char* about, int fd, void* destination, std::size_t length,
                     off_t offset) {
  if (fault_strikes(kind, about)) {
    return -1;
  }
  return ::pread(fd, destination, length, offset);
}

inline ssize_t read(const char* about, int fd, void* destination, std::size_t length) {
  if (fault_strikes(FaultOp::kRead, about)) {
    return -1;
  }
  return ::read(fd, destination, length);
}

inline ssize_t write(const char* about, int fd, const void* source, std::size_t length) {
  if (fault_strikes(FaultOp::kWrite, about)) {
    return -1;
  }
  return ::write(fd, source, length);
}

inline ssize_t pwrite(const char* about, int fd, const void* source, std::size_t length,
                      off_t offset) {
  if (fault_strikes(FaultOp::kWrite, about)) {
    return -1;
  }
  return ::pwrite(fd, source, length, offset);
}

inline int ftruncate(const char* about, int fd, off_t length) {
  if (fault_strikes(FaultOp::kWrite, about)) {
    return -1;
  }
  return ::ftruncate(fd, length);
}

// kind: that of the work the position is for: kRead, kWrite, kKernelCopy
// or kFolderRead.
inline off_t lseek(FaultOp kind, const char* about, int fd, off_t offset, int whence) {
  if (fault_strikes(kind, about)) {
    return -1;
  }
  return ::lseek(fd, offset, whence);
}

inline int fstat(const char* about, int fd, struct stat* info) {
  if (fault_strikes(FaultOp::kLookUp, about)) {
    return -1;
  }
  return ::fstat(fd, info);
}

inline int close(const char* about, int fd) {
  if (fault_strikes(FaultOp::kClose, about)) {
    const int error = errno;
    (void)::close(fd);
    errno = error;
    return -1;
  }
  return ::close(fd);
}

inline int fsync(const char* about, int fd) {
  if (fault_strikes(FaultOp::kFsync, about)) {
    return -1;
  }
  return ::fsync(fd);
}

inline int fallocate(const char* about, int fd, int mode, off_t offset, off_t length) {
  if (fault_strikes(FaultOp::kKernelCopy, about)) {
    return -1;
  }
  return ::fallocate(fd, mode, offset, length);
}

inline ssize_t copy_file_range(const char* about, int from, off_t* from_offset, int to,
                               std::size_t length) {
  if (fault_strikes(FaultOp::kKernelCopy, about)) {
    return -1;
  }
  return ::copy_file_range(from, from_offset, to, nullptr, length, 0);
}

inline int flock(const char* about, int fd, int operation) {
  if (fault_strikes(FaultOp::kLock, about)) {
    return -1;
  }
  return ::flock(fd, operation);
}

// F_OFD_SETLK or F_OFD_GETLK of one region.
inline int lock_region(const char* about, int fd, int command, struct flock* region) {
  if (fault_strikes(FaultOp::kLock, about)) {
    return -1;
  }
  return ::fcntl(fd, command, region);
}

// A close-on-exec copy of fd numbered lowest or above.
inline int duplicate(const char* about, int fd, int lowest) {
  if (fault_strikes(FaultOp::kOpen, about)) {
    return -1;
  }
  return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

// kind: that of the making of the file (kCreate) or folder (kMkdir).
inline int fchmod(FaultOp kind, const char* about, int fd, mode_t mode) {
  if (fault_strikes(kind, about)) {
    return -1;
  }
  return ::fchmod(fd, mode);
}

inline int pipe2(int ends[2], int flags) {
  if (fault_strikes(FaultOp::kCreate, nullptr)) {
    return -1;
  }
  return ::pipe2(ends, flags);
}

}  // namespace v2to3::platform::sys
