#include "platform/common/kernel_copy.h"

#include "platform/common/binary_file_internal.h"

namespace v2to3::platform {

// Windows copies nothing between two open files inside the kernel: the
// staging copy goes through its buffer, piece by piece, from the start.
KernelCopy copy_in_kernel(BinaryFile* source, BinaryFile* destination, std::int64_t length) {
  (void)source;
  (void)length;
  KernelCopy result;
  result.refused = !destination->failed;
  return result;
}

}  // namespace v2to3::platform
