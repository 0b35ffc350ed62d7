/*
 * Opens an input, tells its kind and size, and reads it by offset through the plain descriptor
 * that open_input_file returns. Opening does not judge the kind, so describe_input_file is what
 * tells a regular file from a FIFO or a folder. The caller ends with close_input_file.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_io.h"
#include "platform/error_words.h"
#include "platform/fault_seam.h"

namespace {

std::string reason_for(int error) {
  return error == ENOENT ? "no such file" : error_words(error);
}

}  // namespace

int open_input_file(const std::string& path, std::string& reason) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer before
  // the descriptor can even be judged. Regular files ignore it.
  fault_before_open(path.c_str());
  const int fd = fault_strikes(FaultOp::kOpen, path.c_str())
                     ? -1
                     : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  // On success reason is left as it was, so callers go by the descriptor.
  if (fd < 0) {
    reason = reason_for(errno);
  }
  return fd;
}

bool describe_input_file(int fd, InputFileFacts& facts, std::string& reason) {
  struct stat info {};
  if (fault_strikes(FaultOp::kLookUp, nullptr) || ::fstat(fd, &info) != 0) {
    reason = reason_for(errno);
    return false;
  }
  facts.kind = file_kind_of_mode(info.st_mode);
  // A size of 0 means an empty file only when kind is kRegular; a folder or device gets 0 whatever
  // st_size holds.
  facts.size = facts.kind == FileKind::kRegular ? static_cast<std::int64_t>(info.st_size) : 0;
  return true;
}

std::int64_t read_input_at(int fd, std::int64_t offset, std::size_t count,
                           unsigned char* destination) {
  return read_fully_at(fd, destination, count, offset);
}

void close_input_file(int fd) {
  (void)::close(fd);
}
