#pragma once

// The insides of a file of the file layer, shared by its two source files:
// the buffered file itself (binary_file.cpp) and the copy between two files
// inside the kernel (kernel_copy.cpp). Nothing outside src/platform/ sees
// them.

#include <cstddef>
#include <cstdint>

#include "platform/common/binary_file.h"
#include "platform/common/fault_seam.h"

namespace v2to3::platform {

// The conversion holds at most two files open at a time; two spare handles
// cover an open made while another end of the program still holds files.
constexpr int kPoolSize = 4;
// Large enough that a street file of the largest tables (about 100 KB) is
// read in two or three calls.
constexpr std::size_t kBufferSize = std::size_t{64} * 1024;
// Transfers of this size or more go straight between the caller and the
// kernel when no buffered bytes stand in the way.
constexpr std::size_t kDirectTransfer = std::size_t{16} * 1024;
constexpr std::size_t kPathCapacity = 256;

struct BinaryFile {
  bool in_use = false;
  int fd = -1;
  FileMode mode = FileMode::kRead;
  bool failed = false;            // a write could not be handed on
  bool read_failed = false;       // a read failed before the end of the file
  std::int64_t position = 0;      // next byte to read (read mode)
  std::int64_t buffer_start = 0;  // file offset of buffer[0] (read mode)
  std::size_t buffer_length = 0;  // valid bytes (read) or pending bytes (write)
  char path[kPathCapacity] = {};
  unsigned char buffer[kBufferSize] = {};
};

// True when the fault seam makes this operation on the file fail.
inline bool strikes(FaultOp op, const BinaryFile* file) {
  return fault_strikes(op, file->path);
}

// Hands the pending bytes of a file open for writing to the kernel; false
// when they could not be, now or at an earlier write.
bool flush_pending(BinaryFile* file);

}  // namespace v2to3::platform
