#pragma once

// The system calls behind writing a file the user names: what a name is
// now, without following a link, and creating, writing and syncing a new
// file. Renaming it onto its final name is done relative to its folder
// (folder_files.h).
//
// Every call answers 0 on success or the errno value of the failure, so a
// caller can say why in the user's terms.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/common/file_identity.h"
#include "platform/common/file_kind.h"

namespace v2to3::platform {

// What a name is. A link is reported as a link, with what it points to in
// target (kAbsent for a link to nothing); identity is that of the file the
// name leads to, link followed.
struct NameState {
  int error = 0;  // of the lstat, other than ENOENT (which gives kAbsent)
  bool is_link = false;
  FileKind kind = FileKind::kAbsent;  // the name itself, or the link's target
  FileIdentity identity;
};

NameState examine_name(const std::string& path);

// The identity of the file a path leads to (links followed), or of an open
// descriptor; none when there is no such file.
std::optional<FileIdentity> identity_of_path(const std::string& path);
std::optional<FileIdentity> identity_of_descriptor(int fd);

// A new regular file for writing: fails (EEXIST) when anything, a link
// included, has the name. On success fd holds the open descriptor.
int create_new_file(const std::string& path, int& fd);

// Writes all length bytes, going on after interruptions and short writes.
int write_fully(int fd, const void* data, std::size_t length);

// Closes it, with the error of a close that fails (the file's bytes lost
// on some network file systems); the descriptor is closed whatever the
// outcome. For a file that is synced later by name.
int close_output(int fd);

}  // namespace v2to3::platform
