#include "inspector/publish/replace_rule.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "inspector/common/display_text.h"

std::string replace_refusal(const EntryState& state, const OutputRules& rules) {
  const std::string link = state.is_link ? "a link to " : "";
  if (state.is_link && state.kind == FileKind::kAbsent) {
    return "it is a link to nothing";
  }
  if (state.kind != FileKind::kAbsent && state.kind != FileKind::kRegular) {
    return "it is " + link + file_kind_words(state.kind);
  }
  if (state.kind == FileKind::kRegular && std::find(rules.inputs.begin(), rules.inputs.end(),
                                                    state.target_identity) != rules.inputs.end()) {
    return "it is " + link + "an input of this run";
  }
  if (state.kind != FileKind::kAbsent && !rules.overwrite) {
    return "it exists (--overwrite replaces it)";
  }
  return {};
}

std::string describe_error(int error) {
  switch (error) {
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
    case ENOENT:
      return "no such folder";
    case EISDIR:
      return "it is a folder";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case ENAMETOOLONG:
      return "the name is too long";
    case EEXIST:
      return "another file took the name meanwhile; it is left as it is";
    case EIO:
      return "an input/output error";
    default: {
      std::string text = std::strerror(error);
      if (!text.empty()) {
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      }
      return text;
    }
  }
}
