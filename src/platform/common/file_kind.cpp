#include "platform/common/file_kind.h"

#include <sys/stat.h>

namespace v2to3::platform {

FileKind file_kind_of_mode(unsigned int mode) {
  if (S_ISREG(mode)) {
    return FileKind::kRegular;
  }
  if (S_ISDIR(mode)) {
    return FileKind::kFolder;
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return FileKind::kDevice;
  }
  if (S_ISFIFO(mode)) {
    return FileKind::kFifo;
  }
  if (S_ISSOCK(mode)) {
    return FileKind::kSocket;
  }
  return FileKind::kOther;
}

}  // namespace v2to3::platform
