#include "platform/common/file_names.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/ascii_case.h"
#include "platform/common/file_status.h"
#include "platform/common/folder_listing.h"
#include "platform/common/path_separator.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

bool is_readable_regular_file(const char* path) {
  const UniqueFd file(sys::open(FaultOp::kLookUp, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  return file && sys::fstat(path, file.get(), &info) == 0 && is_regular_file(info);
}

bool match_name_ignoring_case(char* path) {
  const std::size_t start = last_component_start(path);
  char* const component = path + start;
  if (*component == '\0') {
    return false;
  }
  // The folder as typed: "." for a bare name, "/" for one at the root.
  const std::string prefix = folder_prefix(path);
  const std::string folder = prefix.empty()      ? std::string(".")
                             : prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1)
                                                 : prefix;
  std::string reason;
  const std::optional<std::vector<std::string>> names = folder_entry_names(folder, reason);
  if (!names) {
    return false;
  }
  const std::string* spelling = nullptr;
  for (const std::string& name : *names) {
    if (equal_ignoring_ascii_case(name.c_str(), component)) {
      if (spelling != nullptr) {
        return false;  // two spellings: neither is the one
      }
      spelling = &name;
    }
  }
  if (spelling == nullptr) {
    return false;
  }
  std::memcpy(component, spelling->data(), spelling->size());
  return true;
}

bool is_same_file(const char* a, const char* b) {
  struct stat sa {};
  struct stat sb {};
  if (sys::stat(a, &sa) != 0 || sys::stat(b, &sb) != 0) {
    // No file there, or none this process could open either; a look-up
    // that failed otherwise (EIO) cannot tell, and a file written through
    // the name could be the other one.
    return errno != ENOENT && errno != ENOTDIR && errno != ELOOP && errno != EACCES &&
           errno != ENAMETOOLONG;
  }
  return identity_of(sa) == identity_of(sb);
}

}  // namespace v2to3::platform
