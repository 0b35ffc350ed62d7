#pragma once

// Read-only access to a file the user names as input, for the inspector:
// opened once, judged on the open descriptor (so what is checked is what
// is read), and read at chosen offsets, so that only the parts wanted are
// ever read. The descriptor may also come from another process, which
// opened the same file and passed it on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/common/file_kind.h"

namespace v2to3::platform {

struct InputFileFacts {
  FileKind kind = FileKind::kOther;
  std::int64_t size = 0;  // of a regular file
};

// Opens path for reading, without waiting on a FIFO and without making a
// terminal the controlling one; -1, with the reason in words ("no such
// file", "permission denied", ...), when it cannot be opened. A folder on
// the way that may not be searched is named: "permission denied (the
// folder a may not be searched)".
int open_input_file(const std::string& path, std::string& reason);

// What the open file is; false, with the reason, when the system cannot tell.
bool describe_input_file(int fd, InputFileFacts& facts, std::string& reason);

// Reads count bytes at offset into destination, all of them unless the
// file ends first; the number read, or -1 after a read error.
std::int64_t read_input_at(int fd, std::int64_t offset, std::size_t count,
                           unsigned char* destination);

void close_input_file(int fd);

}  // namespace v2to3::platform
