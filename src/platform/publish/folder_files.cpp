/*
 * Works on a folder's entries through an open descriptor of that folder: opens, examines, stamps,
 * renames, links and removes them. Opens go through open_entry_at(), and calls that can fail
 * mostly hand back an errno value, 0 for success. The two examining functions and stamp_file_at()
 * fill their common fields in stamp_fields(), so their results can be compared field by field.
 */
#include "platform/publish/folder_files.h"

#include <cerrno>

#include "platform/common/call_result.h"
#include "platform/common/file_status.h"
#include "platform/common/folder_calls.h"
#include "platform/common/output_files.h"
#include "platform/common/system_calls.h"
#include "platform/publish/content_digest.h"

namespace v2to3::platform {

namespace {

void stamp_fields(EntryState& state, const struct stat& info) {
  state.identity = identity_of(info);
  // Keeps the permission, set-ID and sticky bits and drops the file type: 0100644 becomes 0644.
  state.mode = static_cast<unsigned int>(info.st_mode) & 07777U;
  state.owner = info.st_uid;
  state.group = info.st_gid;
  state.size = static_cast<std::uint64_t>(info.st_size);
  // One number for both parts: 2 s and 5 ns give 2000000005.
  state.modified_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec);
}

}  // namespace

int open_entry_at(FaultOp kind, int folder_fd, const char* name, int flags, int& fd,
                  unsigned int mode) {
  // A signal may interrupt the open before it has done anything, so it is simply tried again. On
  // failure fd is left negative.
  do {
    fd = sys::openat(kind, folder_fd, name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int open_folder_path(const std::string& path, int& fd) {
  // O_PATH needs no read permission on the folder and serves for look-ups relative to it, but such
  // a descriptor can be neither read nor synced. A relative path starts at the working directory.
  return open_entry_at(FaultOp::kLookUp, AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY, fd);
}

// A missing name is no error: error stays 0 and the fields keep their defaults.
EntryState examine_entry(int folder_fd, const std::string& name) {
  EntryState state;
  struct stat info {};
  if (sys::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    state.error = errno == ENOENT ? 0 : errno;
    return state;
  }
  // Taken before a link is followed, so identity, mode, owner and size describe the link itself,
  // while kind and target_identity below describe what it leads to.
  stamp_fields(state, info);
  if (S_ISLNK(info.st_mode)) {
    state.is_link = true;
    // Flags of 0 follow the link and overwrite info with its target.
    if (sys::fstatat(folder_fd, name.c_str(), &info, 0) != 0) {
      // A link to nothing, or to something this process cannot reach.
      state.error = errno == ENOENT ? 0 : errno;
      return state;
    }
  }
  state.kind = file_kind_of_mode(info.st_mode);
  state.target_identity = identity_of(info);
  return state;
}

// On success the caller owns the descriptor in opened; on failure opened is -1 and the new folder
// is removed again.
int make_private_entry(int folder_fd, const std::string& name, int& opened) {
  opened = -1;
  if (sys::mkdirat(folder_fd, name.c_str(), 0700) != 0) {
    return errno;
  }
  // Exactly 0700, whatever the umask, and without the set-group-ID bit a
  // folder of that bit hands down.
  int error = open_subfolder(folder_fd, name, opened);
  // The mode is set through the descriptor, so it reaches the folder that was opened, whatever its
  // name means by now. The error is saved before closing, which may change errno.
  if (error == 0 && sys::fchmod(FaultOp::kMkdir, name.c_str(), opened, 0700) != 0) {
    error = errno;
    close_descriptor(opened);
    opened = -1;
  }
  if (error != 0) {
    (void)sys::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
  }
  return error;
}

// Opened for reading rather than with O_PATH, since fchmod refuses an O_PATH descriptor. A link in
// the folder's place is refused.
int open_subfolder(int folder_fd, const std::string& name, int& opened) {
  return open_entry_at(FaultOp::kLookUp, folder_fd, name.c_str(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW, opened);
}

EntryState examine_open(int fd) {
  EntryState state;
  struct stat info {};
  if (sys::fstat(nullptr, fd, &info) != 0) {
    state.error = errno;
    return state;
  }
  stamp_fields(state, info);
  // An open descriptor has no link left to follow, so both identities are the same.
  state.target_identity = state.identity;
  state.kind = file_kind_of_mode(info.st_mode);
  return state;
}

// O_EXCL makes a name already taken fail with EEXIST, so an existing file is never opened or
// truncated. The umask cuts 0666 down.
int create_file_at(int folder_fd, const std::string& name, int& fd) {
  return open_entry_at(FaultOp::kCreate, folder_fd, name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, fd, 0666);
}

int open_file_at(int folder_fd, const std::string& name, int& fd) {
  return open_entry_at(FaultOp::kOpen, folder_fd, name.c_str(), O_RDWR | O_NOFOLLOW, fd);
}

// Checks, reads and optionally syncs the file through one descriptor, so a rename meanwhile cannot
// mix two files. stamp is written only when all steps succeeded.
int stamp_file_at(int folder_fd, const std::string& name, bool sync, FileStamp& stamp) {
  // The stamp is a look-up of the file, whose every call may fail as one.
  int opened = -1;
  int error =
      open_entry_at(FaultOp::kLookUp, folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW, opened);
  if (error != 0) {
    return error;
  }
  const UniqueFd file(opened);
  const int fd = file.get();
  struct stat info {};
  EntryState state;
  error = result_of(sys::fstat(name.c_str(), fd, &info));
  // A folder can be opened with these flags too, so the kind is checked before reading.
  if (error == 0 && !is_regular_file(info)) {
    error = EINVAL;
  }
  // Read once, in pieces the page cache hands over whole.
  ContentDigest digest;
  // 64 KiB, kept off the stack and separate for each thread.
  static thread_local unsigned char piece[1 << 16];
  for (off_t at = 0; error == 0;) {
    // Short reads are fine, as the offset advances by what was got: 100000 bytes may come as
    // 65536, then 34464, then 0 for the end.
    const ssize_t got = sys::pread(FaultOp::kLookUp, name.c_str(), fd, piece, sizeof piece, at);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      error = got < 0 ? errno : 0;
      break;
    }
    digest.add(piece, static_cast<std::size_t>(got));
    at += got;
  }
  if (error == 0 && sync) {
    error = result_of(sys::fsync(name.c_str(), fd));
  }
  if (error == 0) {
    stamp_fields(state, info);
    stamp = state.stamp();
    stamp.digest = digest.finish();
  }
  return error;
}

int sync_folder(int folder_fd) {
  int opened = -1;
  // Opened anew through ".", since folder_fd may be an O_PATH descriptor, which fsync refuses.
  const int error = open_entry_at(FaultOp::kFsync, folder_fd, ".", O_RDONLY | O_DIRECTORY, opened);
  // A folder this process may write but not read cannot be opened for syncing; that is not
  // reported as a failure.
  if (error == EACCES || error == EPERM) {
    return 0;
  }
  if (error != 0) {
    return error;
  }
  const UniqueFd folder(opened);
  int synced = result_of(sys::fsync(nullptr, folder.get()));
  // Some file systems cannot sync a folder; what they hold is as safe as
  // they make it.
  if (synced == EINVAL) {
    synced = 0;
  }
  return synced;
}

int rename_entry(int from_folder, const std::string& from, int to_folder, const std::string& to,
                 RenameMode mode) {
  // Plain renameat replaces an existing target in one step. Of the flagged forms, the exchange
  // needs both names to exist, and the other fails with EEXIST when the target does.
  if (mode == RenameMode::kReplacing) {
    return result_of(sys::renameat(from_folder, from.c_str(), to_folder, to.c_str()));
  }
  const unsigned int flag = mode == RenameMode::kExchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  return result_of(sys::renameat2(from_folder, from.c_str(), to_folder, to.c_str(), flag));
}

bool refuses_rename_flag(int error) {
  // ENOSYS comes from a kernel without renameat2, EINVAL from a file system that does not know the
  // flag.
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

int link_entry(int from_folder, const std::string& from, int to_folder, const std::string& to) {
  // With flags of 0 a symbolic link is itself given the second name, not its target.
  return result_of(sys::linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0));
}

int unlink_entry(int folder_fd, const std::string& name) {
  return result_of(sys::unlinkat(folder_fd, name.c_str(), 0));
}

int remove_empty_folder(int folder_fd, const std::string& name) {
  // A folder that still has entries is refused, so nothing inside it can be lost.
  return result_of(sys::unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR));
}

// Giving a file to another owner normally takes privilege, so after a refusal the group is tried
// alone; an owner of -1 means unchanged. Failures are not reported.
void copy_mode_and_owner(int folder_fd, const std::string& name, const EntryState& from) {
  // The owner first: a change of owner clears the set-user-ID bits. A
  // change refused leaves the entry what it has.
  if (sys::fchownat(folder_fd, name.c_str(), from.owner, from.group, AT_SYMLINK_NOFOLLOW) != 0) {
    (void)sys::fchownat(folder_fd, name.c_str(), static_cast<uid_t>(-1), from.group,
                        AT_SYMLINK_NOFOLLOW);
  }
  (void)sys::fchmodat(folder_fd, name.c_str(), from.mode, 0);
}

bool may_write_folder(int folder_fd) {
  // Adding or removing entries needs both write and search permission. AT_EACCESS judges by the
  // effective user, as the later calls will be, not the real one.
  return sys::faccessat(folder_fd, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

std::uint32_t effective_user() {
  return ::geteuid();
}

}  // namespace v2to3::platform
