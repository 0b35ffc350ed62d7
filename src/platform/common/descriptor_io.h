#pragma once

// The two loops every file of the platform layer reads and writes
// through: a read at a position that goes on until it has the bytes or the
// file ends, and a write that goes on until every byte is handed on. Both
// retry a call a signal interrupted. Over Linux each call asks the fault
// seam unnamed (kRead, kWrite): the callers' own points name the file.

#include <cstddef>
#include <cstdint>

namespace v2to3::platform {

// Reads length bytes of fd at offset into destination, all of them unless
// the file ends first; the number read, or -1 after a read error (errno
// tells which).
std::int64_t read_fully_at(int fd, unsigned char* destination, std::size_t length,
                           std::int64_t offset);

// Writes the length bytes at data to fd; 0, or the errno value of the
// failure (EIO for a write that took nothing).
int write_all_bytes(int fd, const void* data, std::size_t length);

}  // namespace v2to3::platform
