/*
 * Answers questions about paths in two ways. The folder, stem, extension and normal form come from
 * the spelling alone, through std::filesystem; the rest ask the file system afresh at each call,
 * so an answer can be outdated by the time the name is opened.
 */
#include "platform/common/path_names.h"

#include <cerrno>
#include <filesystem>

#include "platform/common/file_names.h"
#include "platform/common/file_status.h"
#include "platform/common/system_calls.h"

namespace v2to3::platform {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::string lexically_normal_path(const std::string& path) {
  return fs::path(path).lexically_normal().string();
}

std::string folder_part(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string extension_part(const std::string& path) {
  return fs::path(path).extension().string();
}

std::string stem_part(const std::string& path) {
  return fs::path(path).stem().string();
}

bool name_exists(const std::string& path) {
  // A name that cannot be looked at for another reason than its absence
  // is taken to be there.
  struct stat info {};
  // ENOTDIR counts as absence too: with a plain file in a folder's place, nothing can stand under
  // the name.
  return sys::lstat(path.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string unsearchable_folder(const std::string& path) {
  // Each folder from the first down: the first refused is the one to name.
  std::string folder = path.starts_with('/') ? "/" : ".";
  std::size_t start = path.find_first_not_of('/');
  while (true) {
    // AT_EACCESS asks with the effective IDs, by which an open is judged too. For "a/b/c" the
    // folders tried are ".", "a" and "a/b"; the last component is never tested.
    if (sys::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) {
      return errno == EACCES ? folder : "";
    }
    const std::size_t slash = path.find('/', start);
    // start is npos when only slashes were left, as after "a/".
    if (start == std::string::npos || slash == std::string::npos) {
      return "";
    }
    folder = path.substr(0, slash);
    start = path.find_first_not_of('/', slash);
  }
}

bool is_regular_file_name(const std::string& path) {
  struct stat info {};
  return sys::stat(path.c_str(), &info) == 0 && is_regular_file(info);
}

bool is_folder_name(const std::string& path) {
  struct stat info {};
  return sys::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool lead_to_one_file(const std::string& a, const std::string& b) {
  return is_same_file(a.c_str(), b.c_str());
}

}  // namespace v2to3::platform
