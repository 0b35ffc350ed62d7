/*
 * Looks at names and creates, writes and closes files through the sys wrappers, reporting failures
 * as errno values or an empty optional. The descriptor create_new_file hands out is the one
 * write_fully fills and close_output gives up. No state is kept between calls.
 */
#include "platform/common/output_files.h"

#include <cerrno>

#include "platform/common/descriptor_io.h"
#include "platform/common/file_status.h"
#include "platform/common/system_calls.h"

namespace v2to3::platform {

NameState examine_name(const std::string& path) {
  NameState state;
  struct stat info {};
  if (sys::lstat(path.c_str(), &info) != 0) {
    // For ENOENT the state stays as constructed, with error 0 and kAbsent.
    if (errno != ENOENT) {
      state.error = errno;
    }
    return state;
  }
  if (S_ISLNK(info.st_mode)) {
    state.is_link = true;
    // Overwrites the link's own info, so kind and identity below describe the target.
    if (sys::stat(path.c_str(), &info) != 0) {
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
  if (sys::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return identity_of(info);
}

std::optional<FileIdentity> identity_of_descriptor(int fd) {
  struct stat info {};
  if (sys::fstat(nullptr, fd, &info) != 0) {
    return std::nullopt;
  }
  return identity_of(info);
}

int create_new_file(const std::string& path, int& fd) {
  do {
    // Repeated only when a signal cut the open short; on other failures fd stays -1.
    fd = sys::open(FaultOp::kCreate, path.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int write_fully(int fd, const void* data, std::size_t length) {
  return write_all_bytes(fd, data, length);
}

int close_output(int fd) {
  // A close interrupted by a signal has still released the descriptor.
  return sys::close(nullptr, fd) == 0 || errno == EINTR ? 0 : errno;
}

}  // namespace v2to3::platform
