/*
 * Lets a test run its program without root's rights: one function picks the user for the child,
 * the other puts a copy of the program where that user can start it. Both act on the effective
 * user id, so their results belong together in one run.
 */
#include "support/other_user.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

ProcessOptions as_nobody_when_root() {
  ProcessOptions options;
  if (::geteuid() != 0) {
    return options;
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) {
    ADD_FAILURE() << "no user nobody to run as";
    return options;
  }
  options.user_id = static_cast<int>(nobody->pw_uid);
  options.group_id = static_cast<int>(nobody->pw_gid);
  return options;
}

std::string copy_open_to_all(const std::string& program, const ScratchDir& folder) {
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(folder.path()) / fs::path(program).filename();
  std::error_code error;
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << "copying " << program << ": " << error.message();
  // The copy takes over the source's permissions, which may be closed to others, so they are set
  // outright.
  EXPECT_EQ(::chmod(copy.c_str(), 0755), 0) << copy;
  EXPECT_EQ(::chmod(folder.path().c_str(), 0755), 0) << folder.path();
  if (::geteuid() != 0) {
    return copy.string();  // the program runs as the runner, who made the folder
  }
  // Passing through a folder needs only its search bit. For /tmp/a/b this checks /tmp/a and then
  // /tmp.
  for (fs::path above = fs::path(folder.path()).parent_path(); above != above.root_path();
       above = above.parent_path()) {
    struct stat info {};
    if (::stat(above.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
      ADD_FAILURE() << above
                    << " is closed to other users; point TMPDIR at a folder they can reach";
      break;
    }
  }
  return copy.string();
}
