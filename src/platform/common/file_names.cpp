#include "platform/common/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/common/ascii_case.h"
#include "platform/common/fault_seam.h"
#include "platform/common/file_status.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

namespace {

// A look-up the fault seam makes fail, as a failed system call.
bool look_up_fails(const char* path) {
  return fault_strikes(FaultOp::kLookUp, path);
}

}  // namespace

bool is_readable_regular_file(const char* path) {
  if (look_up_fails(path)) {
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && is_regular_file(info);
  close_descriptor(fd);
  return regular;
}

bool match_name_ignoring_case(char* path) {
  char* slash = std::strrchr(path, '/');
  char* component = slash == nullptr ? path : slash + 1;
  if (*component == '\0' || look_up_fails(path)) {
    return false;
  }
  DIR* folder = nullptr;
  if (slash == nullptr) {
    folder = ::opendir(".");
  } else if (slash == path) {
    folder = ::opendir("/");
  } else {
    *slash = '\0';
    folder = ::opendir(path);
    *slash = '/';
  }
  if (folder == nullptr) {
    return false;
  }
  int matches = 0;
  char spelling[256] = {};
  while (const dirent* entry = ::readdir(folder)) {
    if (equal_ignoring_ascii_case(entry->d_name, component)) {
      ++matches;
      std::strcpy(spelling, entry->d_name);
    }
  }
  ::closedir(folder);
  if (matches != 1) {
    return false;
  }
  std::memcpy(component, spelling, std::strlen(spelling));
  return true;
}

bool is_same_file(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  if (look_up_fails(a) || ::stat(a, &sa) != 0 || ::stat(b, &sb) != 0) {
    return false;
  }
  return identity_of(sa) == identity_of(sb);
}

}  // namespace v2to3::platform
