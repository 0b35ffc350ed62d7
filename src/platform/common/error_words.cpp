/*
 * Maps common errno values to fixed phrases and falls back on the system's text for the others.
 */
#include "platform/common/error_words.h"

#include <cerrno>
#include <cstring>

#include "platform/common/ascii_case.h"

namespace v2to3::platform {

std::string error_words(int error, const char* missing) {
  switch (error) {
    case ENOENT:
      if (missing != nullptr) {
        return missing;
      }
      // Without the caller's words, ENOENT takes the system's text below.
      break;
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EFBIG:
      return "it would pass the file size limit";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case EISDIR:
      return "it is a folder";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case ELOOP:
      return "too many symbolic links";
    case ENAMETOOLONG:
      return "the name is too long";
    case EIO:
      return "an input/output error";
    default:
      break;
  }
  std::string text = std::strerror(error);
  if (!text.empty()) {
    // Lowers the first letter only, to match the phrases above: "Invalid argument" becomes
    // "invalid argument".
    text[0] = ascii_lower(text[0]);
  }
  return text;
}

}  // namespace v2to3::platform
