#pragma once

// The steps of a commit (commit_journal.h), taken forward by the run and
// undone or finished by whoever reads the journal: each told apart by what
// is on disk, the identity of the files under their names, so that one
// rule serves the run's own undo and a later run's recovery.
//
// A step places a new file on its final name:
//   * over a regular file or a link with renameat2(RENAME_EXCHANGE): the
//     earlier file comes out into the private folder under the new file's
//     name. Should what came out be anything else (a FIFO, a device, a
//     folder that appeared since it was looked at), it is exchanged back at
//     once and the step refused: a private folder's clean-up must never
//     hold what is not the run's;
//   * on a free name with RENAME_NOREPLACE;
//   * where the file system knows neither flag, as before them: the earlier
//     file kept by a hard link in the private folder (or moved there where
//     no hard link can be made) and the new file renamed over it, or a new
//     name made by link and unlink.
// or sets an earlier file aside, out of a name the output no longer
// writes. No step deletes an earlier file: that waits until the commit is
// complete.
//
// An undo, or a complete commit's clean-up, acts on a name only while the
// file there matches its stamp in the journal (commit_journal.h): the new
// file by its stamp and the digest of its bytes, an earlier one by its
// stamp. Anything else there was written since, by the user or another
// program, and stays as it stands.

#include <string>
#include <vector>

#include "inspector/publish/commit_journal.h"

namespace stinfo::publish {

struct CommitFolders {
  int out = -1;             // OUT's folder (O_PATH)
  int private_folder = -1;  // the private folder, inside it (O_RDONLY)
  int watched = -1;         // its slot in the program's signal clean-up
};

// 0, or the errno value of the failure; refusal is set when the step was
// refused for what it met (then the answer is EEXIST or EISDIR).
int take_step(const CommitFolders& folders, const CommitStep& step, std::string& refusal);

struct UndoOutcome {
  // Every earlier file is back under its name, and nothing of another's
  // is left in the private folder.
  bool whole = true;
  bool put_back = false;    // an earlier file went back under its name
  bool taken_away = false;  // a new file left a name that held nothing before
  // Names whose file was changed since the step (the commit's order), left
  // as they stand.
  std::vector<std::string> changed_since;
};

// Undoes the steps that were taken, last first, by what is on disk; a step
// that was not taken is left as it is.
UndoOutcome undo_steps(const CommitFolders& folders, const std::vector<CommitStep>& steps);

// After a complete commit: removes the earlier files that wait in the
// private folder, each only while it matches its stamp (regular files and
// links only; nothing else is removed).
// The number removed.
int drop_earlier_files(const CommitFolders& folders, const std::vector<CommitStep>& steps);

}  // namespace stinfo::publish
