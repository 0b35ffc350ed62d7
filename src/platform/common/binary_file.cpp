/*
 * Keeps a static pool of file handles, each with one buffer that is a window on the file when
 * reading and a queue of pending bytes when writing. Reads run from read_items through read_bytes,
 * which drains the window at the logical position before asking the descriptor for more. Writes
 * run through write_bytes and reach the kernel by flush_pending or, for large pieces, directly. A
 * write the kernel refuses sets failed, which sticks, so later writes and the close report it too.
 */
#include "platform/common/binary_file.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/common/binary_file_internal.h"
#include "platform/common/descriptor_io.h"
#include "platform/common/fault_seam.h"
#include "platform/common/file_descriptor.h"

namespace v2to3::platform {

namespace {

BinaryFile g_pool[kPoolSize];

// Copies into destination what the buffer holds at the current position.
std::size_t take_from_buffer(BinaryFile* file, unsigned char* destination, std::size_t length) {
  const std::int64_t end = file->buffer_start + static_cast<std::int64_t>(file->buffer_length);
  // Seeks move only position, so the window may not cover it. The end is exclusive: with bytes 0
  // to 99 buffered, position 100 yields 0.
  if (file->position < file->buffer_start || file->position >= end) {
    return 0;
  }
  const auto offset = static_cast<std::size_t>(file->position - file->buffer_start);
  const std::size_t n = std::min(length, file->buffer_length - offset);
  std::memcpy(destination, file->buffer + offset, n);
  file->position += static_cast<std::int64_t>(n);
  return n;
}

std::size_t read_bytes(BinaryFile* file, unsigned char* destination, std::size_t length) {
  std::size_t done = take_from_buffer(file, destination, length);
  while (done < length) {
    const std::size_t wanted = length - done;
    // A direct read leaves the window alone; it still matches its own offsets and can serve a
    // later seek back.
    if (wanted >= kDirectTransfer) {
      const std::int64_t n = read_fully_at(file->fd, destination + done, wanted, file->position);
      if (n <= 0) {
        file->read_failed = file->read_failed || n < 0;
        break;
      }
      file->position += n;
      done += static_cast<std::size_t>(n);
      break;  // read_fully_at stops short only at the end of the file
    }
    // Fills the whole buffer however little is wanted, so the next small reads come from memory.
    const std::int64_t n = read_fully_at(file->fd, file->buffer, kBufferSize, file->position);
    if (n <= 0) {
      file->read_failed = file->read_failed || n < 0;
      // A failed read may have overwritten part of the buffer, so the old window no longer counts.
      file->buffer_length = 0;
      break;
    }
    file->buffer_start = file->position;
    file->buffer_length = static_cast<std::size_t>(n);
    done += take_from_buffer(file, destination + done, wanted);
  }
  return done;
}

bool write_bytes(BinaryFile* file, const unsigned char* source, std::size_t length) {
  if (file->failed) {
    return false;
  }
  // Bytes that do not fit push the pending ones out first: 60000 pending and 10000 new exceed
  // 65536, so the 10000 start an empty buffer.
  if (file->buffer_length + length > kBufferSize && !flush_pending(file)) {
    return false;
  }
  // Only an empty buffer allows the direct write; otherwise these bytes would overtake the pending
  // ones.
  if (file->buffer_length == 0 && length >= kDirectTransfer) {
    file->failed = write_all_bytes(file->fd, source, length) != 0;
    return !file->failed;
  }
  std::memcpy(file->buffer + file->buffer_length, source, length);
  file->buffer_length += length;
  return true;
}

// Finds a free handle without claiming it; open_binary_file sets in_use once the open has
// succeeded, so a failed open uses up no handle.
BinaryFile* take_handle() {
  BinaryFile* free_handle = std::find_if(std::begin(g_pool), std::end(g_pool),
                                         [](const BinaryFile& f) { return !f.in_use; });
  return free_handle == std::end(g_pool) ? nullptr : free_handle;
}

}  // namespace

bool flush_pending(BinaryFile* file) {
  if (file->mode == FileMode::kRead || file->buffer_length == 0) {
    return !file->failed;
  }
  const bool ok =
      !file->failed && write_all_bytes(file->fd, file->buffer, file->buffer_length) == 0;
  // Dropped after a failure too: part may already be written, and a second try would repeat it.
  file->buffer_length = 0;
  file->failed = file->failed || !ok;
  return ok;
}

BinaryFile* open_binary_file(const char* path, FileMode mode) {
  BinaryFile* file = take_handle();
  // The terminator needs room as well, so the longest path accepted has 255 characters.
  if (file == nullptr || std::strlen(path) >= kPathCapacity) {
    return nullptr;
  }
  std::strcpy(file->path, path);
  fault_before_open(path);
  const int fd = open_file_descriptor(path, mode);
  if (fd < 0) {
    return nullptr;
  }
  file->in_use = true;
  file->fd = fd;
  // kReadOwn matters only to the open itself; from here on the mode checks need to know just
  // kRead.
  file->mode = mode == FileMode::kReadOwn ? FileMode::kRead : mode;
  file->failed = false;
  file->read_failed = false;
  file->position = 0;
  file->buffer_start = 0;
  file->buffer_length = 0;
  return file;
}

std::size_t read_items(BinaryFile* file, void* destination, std::size_t size, std::size_t count) {
  if (size == 0 || count == 0 || file->mode != FileMode::kRead) {
    return 0;
  }
  if (strikes(FaultOp::kRead, file)) {
    file->read_failed = true;
    return 0;
  }
  const std::size_t done = read_bytes(file, static_cast<unsigned char*>(destination), size * count);
  // With items of 10 bytes, 25 bytes read answer 2, yet position has moved by all 25.
  return done / size;
}

std::size_t write_items(BinaryFile* file, const void* source, std::size_t size, std::size_t count) {
  if (size == 0 || count == 0 || file->mode == FileMode::kRead) {
    return 0;
  }
  if (strikes(FaultOp::kWrite, file)) {
    return 0;
  }
  return write_bytes(file, static_cast<const unsigned char*>(source), size * count) ? count : 0;
}

bool seek_from_start(BinaryFile* file, std::int64_t offset) {
  if (file->mode != FileMode::kRead || offset < 0) {
    return false;
  }
  // An offset past the end is accepted; the next read there finds nothing.
  file->position = offset;
  return true;
}

bool seek_to_end(BinaryFile* file) {
  if (file->mode != FileMode::kRead) {
    return false;
  }
  const std::int64_t end = end_of_file_descriptor(file->fd);
  if (end < 0) {
    return false;
  }
  file->position = end;
  return true;
}

std::int64_t tell_position(const BinaryFile* file) {
  return file->position;
}

FileIdentity identity_of(const BinaryFile* file) {
  return identity_of_file_descriptor(file->fd);
}

bool had_read_error(const BinaryFile* file) {
  return file->read_failed;
}

// Each step runs even when an earlier one failed, so the handle returns to the pool either way.
// The flush comes first because it needs the open descriptor.
bool close_binary_file(BinaryFile* file) {
  bool ok = flush_pending(file);
  if (strikes(FaultOp::kClose, file)) {
    ok = false;
  }
  if (!close_file_descriptor(file->fd)) {
    ok = false;
  }
  file->in_use = false;
  file->fd = -1;
  file->buffer_length = 0;
  return ok;
}

bool delete_file(const char* path) {
  return remove_file_name(path);
}

void close_all_binary_files() {
  for (BinaryFile& file : g_pool) {
    if (file.in_use) {
      close_binary_file(&file);
    }
  }
}

void reset_binary_files() {
  // Clearing an open handle would lose its descriptor and pending bytes.
  close_all_binary_files();
  std::fill(std::begin(g_pool), std::end(g_pool), BinaryFile{});
}

}  // namespace v2to3::platform
