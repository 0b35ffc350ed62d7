#pragma once

// The publication's answer to a reader that finds an unfinished commit on
// the files it reads (inspector/load/unfinished_commits.h): stinfo
// recovers it first, in a folder it may write, and says so on err; a
// reader that only reads (a read-only open of the GDAL driver), or one in
// a folder it may not write, recovers nothing and reads the files as
// possibly mixed.

#include <ostream>
#include <string>
#include <vector>

#include "inspector/load/unfinished_commits.h"
#include "inspector/publish/commit_recovery.h"
#include "platform/publish/folder_files.h"

namespace stinfo::publish {

class ReaderRecovery final : public load::UnfinishedCommits {
 public:
  ReaderRecovery(bool may_recover, std::ostream& err) : may_recover_(may_recover), err_(err) {}

  bool found(int folder_fd, const std::vector<std::string>& names) const override {
    return unfinished_commit_on(folder_fd, names);
  }
  bool recover(int folder_fd, const std::string& folder_shown) const override {
    if (!may_recover_ || !v2to3::platform::may_write_folder(folder_fd)) {
      return false;
    }
    recover_abandoned_commits(folder_fd, folder_shown, err_);
    return true;
  }

 private:
  bool may_recover_;
  std::ostream& err_;
};

}  // namespace stinfo::publish
