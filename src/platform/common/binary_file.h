#pragma once

// Buffered binary files over the system's file descriptors
// (platform/common/file_descriptor.h: Linux, or Win32 handles made descriptors).
//
// The conversion reads and writes every file as counted items of a fixed
// size, the way the street files are laid out, and a short count is how a
// caller sees a truncated file or a failed write. The layer exists, rather
// than <cstdio>, for two reasons:
//   * Reads use pread() at a logical position kept here, so positioning a
//     file is free and a record that is already in the buffer costs no
//     system call. The address writer fetches every staged record by its
//     absolute position.
//   * Requests of at least kDirectTransfer bytes bypass the buffer, so the
//     staging copy makes exactly one read and one write per piece.
//
// Handles come from a small fixed pool (no file is ever allocated); the
// conversion never holds more than two files open at once. Positions and
// sizes are 64-bit. Closing reports whether every byte written reached the
// kernel, which is where a full disk shows.

#include <cstddef>
#include <cstdint>

#include "platform/common/file_identity.h"

namespace v2to3::platform {

struct BinaryFile;

enum class FileMode {
  kRead,       // existing file, for reading
  kWrite,      // created, or emptied when it exists
  kCreateNew,  // created; fails when anything, a link included, has the name
  kReadOwn,    // existing file, for reading; a link is never followed
};

// Answers nullptr when the file cannot be opened in that mode.
BinaryFile* open_binary_file(const char* path, FileMode mode);

// Reads up to count items of size bytes; answers the number of whole items.
// The bytes of a partial last item are stored too.
std::size_t read_items(BinaryFile* file, void* destination, std::size_t size, std::size_t count);

// The identity of the open file; all zero when the system cannot tell.
FileIdentity identity_of(const BinaryFile* file);

// True once a read of the file failed for another reason than its end.
bool had_read_error(const BinaryFile* file);

// Writes count items of size bytes; answers count, or 0 when the bytes could
// not be handed on.
std::size_t write_items(BinaryFile* file, const void* source, std::size_t size, std::size_t count);

// Positioning, for files opened for reading. Both answer false for a
// position before the start of the file.
bool seek_from_start(BinaryFile* file, std::int64_t offset);
bool seek_to_end(BinaryFile* file);
std::int64_t tell_position(const BinaryFile* file);

// Closes the file and returns its handle to the pool. Answers false when
// buffered bytes could not be written or the system reports a failed close.
bool close_binary_file(BinaryFile* file);

// Deletes a file by name; a directory is never removed. Answers true when no
// file of that name is left (an absent file is no error).
bool delete_file(const char* path);

// Flushes and closes every file still open, as the end of the process does.
void close_all_binary_files();

// Closes every file and clears every handle, as in a new process.
void reset_binary_files();

}  // namespace v2to3::platform
