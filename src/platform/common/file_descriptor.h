#pragma once

// The system calls under the buffered file layer (binary_file.cpp), one
// source per platform: file_descriptor.cpp over the Linux calls,
// file_descriptor_windows.cpp over Win32 handles made into C library
// descriptors. Both open every file in binary and give a descriptor that
// the read and write loops of descriptor_io.h take. Nothing outside
// src/platform/ sees them.

#include <cstdint>

#include "platform/common/binary_file.h"
#include "platform/common/file_identity.h"

namespace v2to3::platform {

// The fault seam is asked for the open and the removal with the file's
// name (kOpen, kDelete), and for the calls on a descriptor unnamed: the
// buffered layer's own points name the file for its reads, writes and
// closes.

// Opens path in mode; the descriptor, or -1 when the system refuses.
int open_file_descriptor(const char* path, FileMode mode);

// The size of the open file; -1 when the system cannot tell.
std::int64_t end_of_file_descriptor(int fd);

// The identity of the open file; all zero when the system cannot tell.
FileIdentity identity_of_file_descriptor(int fd);

// Closes the descriptor; false when the system reports a failed close.
bool close_file_descriptor(int fd);

// Removes a file's name; a directory is never removed. True when no file of
// that name is left (an absent file is no error).
bool remove_file_name(const char* path);

}  // namespace v2to3::platform
