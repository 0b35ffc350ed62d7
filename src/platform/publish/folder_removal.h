#pragma once

namespace v2to3::platform {

// Emptying and removing a private folder through descriptors, with
// async-signal-safe calls only (getdents64, lseek, openat, close,
// unlinkat), so that a signal handler may do it: every entry is unlinked
// (a link itself, never what it names), and a folder inside, which a
// library may make there, is emptied and removed down to a few levels.

// Removes the entries of the open (O_RDONLY) folder.
void clear_folder_entries(int folder_fd);

// Removes the entries of folder_fd, the folder name in parent_fd, and then
// that folder; false when the folder is still there.
bool remove_folder_at(int parent_fd, int folder_fd, const char* name);

// Calls visit(name, context) for each entry of the open folder, "." and
// ".." left out, in one pass; visit answers whether it removed the entry.
// True when any was removed.
bool visit_entries_signal_safe(int folder_fd, bool (*visit)(const char* name, void* context),
                               void* context);

}  // namespace v2to3::platform
