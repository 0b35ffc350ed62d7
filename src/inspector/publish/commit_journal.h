#pragma once

// The journal of a publication's commit, written into its private folder
// and synced before the first rename, in the manner of SQLite's rollback
// journal: every step the commit will take, in order, with the identity
// of each file it moves, so that whoever reads it later (the run itself
// after a failure, or the next run after a crash) can tell from what is on
// disk which steps were taken, and undo them or finish the commit.
//
// Each file is recorded by its stamp (platform/common/file_identity.h): a file
// the commit places by its device, inode, size, modification time and the
// digest of its bytes; an earlier file it moves aside by the same without
// the digest. A file under a name that does not match its stamp is not
// the one the commit moved (the user restored the name, or wrote it anew
// and got the inode number back), and no undo touches it.
//
// Its first byte is its state: 'P' while the commit may still be undone,
// 'C' once every rename is done and synced, 'K' once a recovery has done
// all it could and left the rest to the user (files changed since, which
// it never touches): it is obeyed no more. An empty journal, or one cut
// short while it was written (what is there reads as the start of a
// journal), is of a commit that has not begun. Anything else (another
// heading, a name that leads out of its folder, a length past the end) is
// no journal this program wrote, and is obeyed in no way.
// docs/design/publication.md puts the journal in the whole commit.

#include <string>
#include <vector>

#include "platform/common/file_identity.h"

namespace stinfo::publish {

struct CommitStep {
  enum Kind : char { kPlace = 'p', kSetAside = 's' };
  Kind kind = kPlace;
  std::string final_name;             // in OUT's folder
  std::string staged;                 // in the private folder: the new file (kPlace)
  std::string aside;                  // in the private folder: where an earlier file may wait
  v2to3::platform::FileStamp placed;  // the new file, with its digest (kPlace)
  bool may_replace = false;           // with overwrite
  bool had_earlier = false;
  v2to3::platform::FileStamp earlier;  // the file the name held when the commit was planned
};

struct CommitJournal {
  bool committed = false;
  bool kept = false;              // left to the user by a recovery
  std::vector<CommitStep> steps;  // the main file's first
};

inline constexpr char kJournalPending = 'P';
inline constexpr char kJournalCommitted = 'C';
inline constexpr char kJournalKept = 'K';

enum class JournalReading {
  kCommit,      // a whole journal, read into the commit
  kNotBegun,    // empty, or cut short while written
  kUnreadable,  // not a journal of this program's
};

std::string encode_journal(const CommitJournal& journal);
JournalReading decode_journal(const std::string& text, CommitJournal& journal);

}  // namespace stinfo::publish
