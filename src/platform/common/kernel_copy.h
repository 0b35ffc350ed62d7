#pragma once

// Copies between two files of the file layer inside the kernel
// (copy_file_range), for the staging copy of a large address area.

#include <cstdint>

namespace v2to3::platform {

struct BinaryFile;

// Asks the kernel to copy up to length bytes from the current position of
// source (open for reading) to the end of what destination (open for
// writing) holds, without passing them through this process; where the
// file system allows, the kernel may share the extents instead. Both files
// advance by the bytes copied.
struct KernelCopy {
  std::int64_t copied = 0;  // bytes copied before the copy stopped
  bool complete = false;    // all length bytes copied
  bool refused = false;     // the kernel cannot copy between these files:
                            // copy the rest through a buffer
};
KernelCopy copy_in_kernel(BinaryFile* source, BinaryFile* destination, std::int64_t length);

}  // namespace v2to3::platform
