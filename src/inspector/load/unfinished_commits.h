#pragma once

// What a reader of a set does about a commit that a run left unfinished
// on the set's files (inspector/publish/commit_recovery.h), as SQLite does
// about a hot journal: a program that may write recovers it first and
// says so; one that only reads (a read-only open of the GDAL driver)
// reads the files and warns that they may be mixed. The publication
// provides it, as this room comes before the publication's.
//
// OpenedInput (street_input.h) holds the shared side of the publication's
// lock (platform/publish/name_lock.h) on the set's names while it opens and reads
// the three files, so that no commit lands between them; before it opens
// them, it asks here.

#include <string>
#include <vector>

namespace stinfo::load {

class UnfinishedCommits {
 public:
  virtual ~UnfinishedCommits() = default;
  // Whether an unfinished commit that no live run holds names any of the
  // entries of the open folder (O_PATH).
  virtual bool found(int folder_fd, const std::vector<std::string>& names) const = 0;
  // Recovers the folder's unfinished commits (taking the exclusive side
  // itself), saying what it did; false when it may not (the files may
  // then be mixed).
  virtual bool recover(int folder_fd, const std::string& folder_shown) const = 0;

 protected:
  UnfinishedCommits() = default;
  UnfinishedCommits(const UnfinishedCommits&) = default;
  UnfinishedCommits& operator=(const UnfinishedCommits&) = default;
};

// The problems of a set read while such a commit stands, or while another
// run's commit held its names past the lock's wait; each starts with
// "possibly mixed: ".
inline constexpr const char* kPossiblyMixed =
    "possibly mixed: a run was cut short while publishing these files and its commit could not "
    "be recovered here, so they may come from two sets";
inline constexpr const char* kPossiblyMixedInCommit =
    "possibly mixed: another run's commit of these files did not end within the lock's wait, so "
    "they may come from two sets";

}  // namespace stinfo::load
