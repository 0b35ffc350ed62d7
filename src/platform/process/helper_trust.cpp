#include "platform/process/helper_trust.h"

#include <sys/auxv.h>

#include <cerrno>
#include <cstdlib>

#include "platform/common/path_separator.h"
#include "platform/common/system_calls.h"

namespace v2to3::platform {

namespace {

// True when path passes; else trust says why not.
// A link is judged by its owner, who chose where it leads (its mode says
// nothing), and then by what it leads to.
bool passes(const std::string& path, HelperTrust& trust) {
  struct stat info {};
  if (sys::lstat(path.c_str(), &info) != 0) {
    trust = {false, path, false, errno};
    return false;
  }
  if (S_ISLNK(info.st_mode) && info.st_uid != 0 && info.st_uid != ::geteuid()) {
    trust = {false, path, true};
    return false;
  }
  if (sys::stat(path.c_str(), &info) != 0) {
    trust = {false, path, false, errno};
    return false;
  }
  if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
    trust = {false, path, true};
    return false;
  }
  const bool sticky_root_folder =
      S_ISDIR(info.st_mode) && info.st_uid == 0 && (info.st_mode & S_ISVTX) != 0;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky_root_folder) {
    trust = {false, path, false};
    return false;
  }
  return true;
}

// program and its folders up to top, as named.
HelperTrust chain_trust(const std::string& program, const std::string& top) {
  HelperTrust trust;
  if (!passes(program, trust)) {
    return trust;
  }
  std::string folder = program;
  do {
    const std::string next = folder_of(folder);
    if (next == folder) {
      break;
    }
    folder = next;
    if (!passes(folder, trust)) {
      return trust;
    }
  } while (folder.size() > top.size() && folder != "/" && folder != ".");
  return trust;
}

}  // namespace

HelperTrust helper_trust(const std::string& program, const std::string& top) {
  HelperTrust trust = chain_trust(program, top);
  // Where a link leads elsewhere, the folders there could replace the
  // program too: they are judged up to the root.
  if (!trust.trusted) {
    return trust;
  }
  char* const real = sys::realpath(program.c_str());
  if (real == nullptr) {
    // Where it leads cannot be told, so neither can it be judged.
    return {false, program, false, errno};
  }
  const std::string real_path = real;
  std::free(real);
  return real_path == program ? trust : chain_trust(real_path, "/");
}

bool runs_with_raised_rights() {
  return ::getauxval(AT_SECURE) != 0;
}

}  // namespace v2to3::platform
