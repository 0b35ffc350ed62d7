#pragma once

namespace v2to3::platform {

// What kind of file a name or an open descriptor leads to, as the
// inspector judges its inputs and the names of its outputs: only a regular
// file is ever read or replaced.

enum class FileKind {
  kAbsent,  // no file by that name
  kRegular,
  kFolder,
  kDevice,  // character or block
  kFifo,
  kSocket,
  kOther,
};

// The kind that a stat mode (st_mode) gives.
FileKind file_kind_of_mode(unsigned int mode);

}  // namespace v2to3::platform
