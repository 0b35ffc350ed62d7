#include "platform/common/output_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/common/descriptor_io.h"
#include "platform/common/fault_seam.h"
#include "platform/common/file_status.h"

namespace v2to3::platform {

NameState examine_name(const std::string& path) {
  NameState state;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      state.error = errno;
    }
    return state;
  }
  if (S_ISLNK(info.st_mode)) {
    state.is_link = true;
    if (::stat(path.c_str(), &info) != 0) {
      // A link to nothing, or to something this process cannot reach.
      state.error = errno == ENOENT ? 0 : errno;
      return state;
    }
  }
  state.kind = file_kind_of_mode(info.st_mode);
  state.identity = identity_of(info);
  return state;
}

std::optional<FileIdentity> identity_of_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return identity_of(info);
}

std::optional<FileIdentity> identity_of_descriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return std::nullopt;
  }
  return identity_of(info);
}

int create_new_file(const std::string& path, int& fd) {
  if (fault_strikes(FaultOp::kCreate, path.c_str())) {
    fd = -1;
    return errno;
  }
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int write_fully(int fd, const void* data, std::size_t length) {
  if (fault_strikes(FaultOp::kWrite, nullptr)) {
    return errno;
  }
  return write_all_bytes(fd, data, length);
}

int close_output(int fd) {
  // A close interrupted by a signal has still released the descriptor.
  return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace v2to3::platform
