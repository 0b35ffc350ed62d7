#include "platform/common/input_file.h"

#include <cerrno>

#include "platform/common/descriptor_io.h"
#include "platform/common/error_words.h"
#include "platform/common/fault_seam.h"
#include "platform/common/path_names.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"

namespace v2to3::platform {

namespace {

std::string reason_for(int error) {
  return error_words(error, "no such file");
}

// Of a name that cannot be opened for want of permission, whether it is
// the file's or a folder's on the way to it, which is then named.
std::string open_reason_for(int error, const std::string& path) {
  const std::string folder = error == EACCES ? unsearchable_folder(path) : "";
  return folder.empty() ? reason_for(error)
                        : reason_for(error) + " (the folder " + folder + " may not be searched)";
}

}  // namespace

int open_input_file(const std::string& path, std::string& reason) {
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer before
  // the descriptor can even be judged. Regular files ignore it.
  fault_before_open(path.c_str());
  const int fd =
      sys::open(FaultOp::kOpen, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    reason = open_reason_for(errno, path);
  }
  return fd;
}

bool describe_input_file(int fd, InputFileFacts& facts, std::string& reason) {
  struct stat info {};
  if (sys::fstat(nullptr, fd, &info) != 0) {
    reason = reason_for(errno);
    return false;
  }
  facts.kind = file_kind_of_mode(info.st_mode);
  facts.size = facts.kind == FileKind::kRegular ? static_cast<std::int64_t>(info.st_size) : 0;
  return true;
}

std::int64_t read_input_at(int fd, std::int64_t offset, std::size_t count,
                           unsigned char* destination) {
  return read_fully_at(fd, destination, count, offset);
}

void close_input_file(int fd) {
  close_descriptor(fd);
}

}  // namespace v2to3::platform
