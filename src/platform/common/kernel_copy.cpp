#include "platform/common/kernel_copy.h"

#include <algorithm>
#include <cerrno>

#include "platform/common/binary_file_internal.h"
#include "platform/common/fault_seam.h"
#include "platform/common/system_calls.h"

namespace v2to3::platform {

// Bytes asked of the kernel per copy call: one call copies an address area
// of any ordinary size, and stays below the kernel's limit for one transfer
// (about 2 GiB). The kernel stops early for a signal, so an interrupt is
// still seen at once.
constexpr std::int64_t kKernelCopyChunk = std::int64_t{1} << 30;
// Copies from this size on reserve their space first.
constexpr std::int64_t kReserveFrom = std::int64_t{1} << 20;

namespace {

std::int64_t kernel_copy_chunk() {
  const std::int64_t chunk = fault_kernel_copy_chunk();
  return chunk > 0 ? chunk : kKernelCopyChunk;
}

// The errors with which the kernel says it cannot copy between these two
// files at all (another file system, an old kernel, a special file).
bool copy_refused(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// Reserves the blocks of a large copy in the destination before it is
// written, without changing the file's size. The file system then places
// the copy in one go instead of block by block as it arrives: a 512 MiB
// copy took a fifth less time with the reservation. Where the file system
// cannot reserve, the copy simply goes on without; small copies gain
// nothing and skip the call.
void reserve_space(int fd, std::int64_t length) {
  if (length < kReserveFrom) {
    return;
  }
  const off_t at = sys::lseek(FaultOp::kKernelCopy, nullptr, fd, 0, SEEK_CUR);
  if (at >= 0) {
    (void)sys::fallocate(nullptr, fd, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(length));
  }
}

}  // namespace

KernelCopy copy_in_kernel(BinaryFile* source, BinaryFile* destination, std::int64_t length) {
  KernelCopy result;
  if (source->mode != FileMode::kRead || destination->mode == FileMode::kRead ||
      !flush_pending(destination)) {
    result.refused = !destination->failed;
    return result;
  }
  reserve_space(destination->fd, length);
  while (result.copied < length) {
    if (strikes(FaultOp::kKernelCopyRefused, source)) {
      result.refused = true;
      return result;
    }
    off_t offset = static_cast<off_t>(source->position);
    const std::int64_t wanted = std::min(length - result.copied, kernel_copy_chunk());
    const ssize_t n = sys::copy_file_range(source->path, source->fd, &offset, destination->fd,
                                           static_cast<std::size_t>(wanted));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      // No progress before the end of the length is a refusal as well: the
      // buffered copy then reads on from here and sees what the file holds.
      result.refused = n == 0 || copy_refused(errno);
      return result;
    }
    source->position += n;
    result.copied += n;
  }
  result.complete = true;
  return result;
}

}  // namespace v2to3::platform
