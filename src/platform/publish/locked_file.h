#pragma once

// A journal's file, held by a flock for as long as its run lives: made so
// that nobody can find it by its name before it is locked, and locked by
// whoever would obey it, to tell a live run's journal from an abandoned
// one. Every call answers 0 on success or the errno value of the failure.

#include <string>

namespace v2to3::platform {

// A new file for reading and writing that appears under its name already
// locked, so that nobody else can take its lock first: made unnamed
// (O_TMPFILE), locked, then linked in; where the file system makes no
// unnamed file, made under its name with ".new" added, locked, linked in
// under its name, and the other name removed. Its mode is 0600 whatever
// the umask.
int create_locked_file_at(int folder_fd, const std::string& name, int& fd);

// Takes an exclusive lock (flock) on the open file without waiting;
// EWOULDBLOCK while another holds it.
int lock_file(int fd);

}  // namespace v2to3::platform
