#pragma once

// One rule says what an output may replace, checked for every final name
// before anything is written:
//   * never a folder, a device, a FIFO or a socket, even with overwrite;
//   * never an input of this run (same device and inode), even with
//     overwrite, nor a link to one;
//   * never a link to nothing;
//   * anything else that exists only with overwrite; a link is then
//     replaced by the new file, never followed.

#include <string>
#include <vector>

#include "platform/common/file_identity.h"
#include "platform/publish/folder_files.h"

namespace stinfo::publish {

struct OutputRules {
  std::string what;  // named in messages: "the map", "the export", "the page"
  bool overwrite = false;
  std::vector<v2to3::platform::FileIdentity> inputs;  // every file this run reads
};

// Why a name in this state may not be written, for a message; empty when
// it may.
std::string replace_refusal(const v2to3::platform::EntryState& state, const OutputRules& rules);

// An errno value in the words of the publication's messages.
std::string describe_error(int error);

}  // namespace stinfo::publish
