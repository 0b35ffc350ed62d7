// The reading of a set under the publication's lock: OpenedInput's part
// before it opens the three files (street_input.h, unfinished_commits.h).

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "inspector/load/street_input.h"
#include "platform/common/path_names.h"
#include "platform/common/path_separator.h"
#include "platform/common/unique_fd.h"
#include "platform/publish/folder_files.h"

namespace stinfo::load {

void OpenedInput::hold_set(const std::array<std::string, 3>& members,
                           const UnfinishedCommits* commits) {
  int opened = -1;
  if (v2to3::platform::open_folder_path(v2to3::platform::folder_part(members[0]), opened) != 0) {
    return;  // then no file of it opens either, which is said
  }
  const v2to3::platform::UniqueFd folder(opened);
  const int folder_fd = folder.get();
  std::vector<std::string> names;
  std::transform(members.begin(), members.end(), std::back_inserter(names),
                 v2to3::platform::last_component);
  // A run's commit of these names ends before the lock is given; one that
  // a killed run left is recovered first, or else the files are read as
  // possibly mixed, as they are when the wait for a live commit runs out.
  for (int round = 0; round < 2; ++round) {
    const bool waited_out = reading_lock_.take(folder_fd, names, v2to3::platform::LockSide::kShared,
                                               nullptr) == ETIMEDOUT;
    // Without the names held, a live commit's journal would look unfinished.
    const bool unfinished = !waited_out && commits != nullptr && commits->found(folder_fd, names);
    possibly_mixed_ = unfinished ? kPossiblyMixed : waited_out ? kPossiblyMixedInCommit : nullptr;
    if (!unfinished || round == 1) {
      break;
    }
    reading_lock_.release();
    if (!commits->recover(folder_fd, v2to3::platform::folder_part(members[0]))) {
      (void)reading_lock_.take(folder_fd, names, v2to3::platform::LockSide::kShared, nullptr);
      break;
    }
  }
}

}  // namespace stinfo::load
