#pragma once

// The system calls of a publication, each relative to an open folder: the
// folder is resolved once, by the name the user typed (links followed),
// and held open with O_PATH, so that a folder swapped on that path later
// cannot send a step elsewhere. Nothing here touches a signal.
//
// Every call answers 0 on success or the errno value of the failure.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/fault_seam.h"
#include "platform/common/file_identity.h"
#include "platform/common/file_kind.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

// Opens name in the folder, close-on-exec, again after an interrupted call;
// kind is what the open is for, as the fault seam knows it. Answers 0 with
// fd, or the errno with fd -1.
int open_entry_at(FaultOp kind, int folder_fd, const char* name, int flags, int& fd,
                  unsigned int mode = 0);

// Opens the folder at path, following links as typed, with O_PATH.
int open_folder_path(const std::string& path, int& fd);

// What an entry of a folder is, its link never followed (kind is the
// link's target's, kAbsent for a link to nothing; identity is of the entry
// itself, the link's own for a link).
struct EntryState {
  int error = 0;  // other than ENOENT, which gives kAbsent
  bool is_link = false;
  FileKind kind = FileKind::kAbsent;
  FileIdentity identity;         // the entry itself
  FileIdentity target_identity;  // what it leads to (the same unless a link)
  unsigned int mode = 0;         // permission bits of a regular file
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t size = 0;        // of the entry itself
  std::int64_t modified_ns = 0;  // of the entry itself
  bool present() const { return is_link || kind != FileKind::kAbsent; }
  // The entry's stamp, without a digest.
  FileStamp stamp() const { return FileStamp{identity, size, modified_ns, 0}; }
  // A regular file, or a link as itself: what a publication may replace.
  bool replaceable() const { return is_link || kind == FileKind::kRegular; }
};

EntryState examine_entry(int folder_fd, const std::string& name);
// The same of an open file or folder.
EntryState examine_open(int fd);

// A folder of mode 0700 named name (whatever the umask, and without the
// set-group-ID bit of its parent), opened for listing (O_RDONLY, never
// through a link).
int make_private_entry(int folder_fd, const std::string& name, int& opened);
int open_subfolder(int folder_fd, const std::string& name, int& opened);

// A new regular file for writing (O_EXCL, never through a link).
int create_file_at(int folder_fd, const std::string& name, int& fd);

// Opens an existing regular file for reading and writing, never through a
// link.
int open_file_at(int folder_fd, const std::string& name, int& fd);

// The stamp of a regular file of the folder with the digest of its bytes,
// read once through one descriptor (never through a link); with sync, the
// file is forced to the disk as well.
int stamp_file_at(int folder_fd, const std::string& name, bool sync, FileStamp& stamp);

// Forces the folder's entries to the disk. A folder this process may not
// read (mode 0333) cannot be opened to be synced: 0 all the same, its
// renames are whole.
int sync_folder(int folder_fd);

enum class RenameMode { kReplacing, kNoReplace, kExchange };

// renameat2 in the mode; EINVAL (or ENOSYS) where the file system knows
// no such flag.
int rename_entry(int from_folder, const std::string& from, int to_folder, const std::string& to,
                 RenameMode mode);
// True for the refusal of a file system that does not know the flag.
bool refuses_rename_flag(int error);

int link_entry(int from_folder, const std::string& from, int to_folder, const std::string& to);

// Removes one name; never a folder.
int unlink_entry(int folder_fd, const std::string& name);
int remove_empty_folder(int folder_fd, const std::string& name);

// Gives the entry the permission bits, and the owner and group where this
// process may set them (as far as it may; never an error).
void copy_mode_and_owner(int folder_fd, const std::string& name, const EntryState& from);

// Whether this process may make and remove entries in the folder (on a
// file system mounted for writing).
bool may_write_folder(int folder_fd);

// The effective user of this process.
std::uint32_t effective_user();

}  // namespace v2to3::platform
