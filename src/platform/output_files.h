#pragma once

// The system calls behind writing a file the user names: what a name is
// now, without following a link; creating, writing and syncing a new file;
// and renaming it onto its final name, atomically, with or without leave to
// replace what is there.
//
// Every call answers 0 on success or the errno value of the failure, so a
// caller can say why in the user's terms.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "platform/file_kind.h"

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

// Forces the file's bytes to the disk (fsync) and closes it; the descriptor
// is closed whatever the outcome.
int sync_and_close(int fd);

// Opens the regular file or folder at path (a link is never followed) and
// forces it to the disk.
int sync_path(const std::string& path);

// Renames from onto to, replacing a file there (a link at to is replaced,
// never followed).
int rename_replacing(const std::string& from, const std::string& to);

// Renames from onto to only while nothing has the name to: EEXIST
// otherwise. Uses renameat2 with RENAME_NOREPLACE, or a hard link and an
// unlink of from where the file system refuses that flag. A file system
// that has neither gets a plain rename after a check, the best it allows.
int rename_without_replacing(const std::string& from, const std::string& to);

// The same through a hard link and an unlink of from, as the file systems
// without RENAME_NOREPLACE (NFS, CIFS) are served.
int rename_by_link(const std::string& from, const std::string& to);

// A second name for the file at from (a link itself, when from is one).
int link_name(const std::string& from, const std::string& to);

// Removes one name; a folder is never removed.
int remove_name(const std::string& path);
