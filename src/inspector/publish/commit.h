#pragma once

// A publication's commit: its journal written and synced into the private
// folder, then its steps taken (commit_steps.h) with the signals held by
// the program's guard, if it has one (platform/publish/publication_guard.h), then
// OUT's folder synced and the journal marked complete; only then are the
// earlier files dropped. A failure at any step is undone from the journal
// at once. A run killed outright leaves the journal, which the next run
// publishing into the folder obeys (commit_recovery.h).

#include <string>

#include "inspector/publish/commit_journal.h"
#include "inspector/publish/commit_steps.h"

namespace stinfo::publish {

struct CommitFailure {
  std::string final_name;  // the name it happened at (empty: the folder)
  int error = 0;
  std::string refusal;       // what was met there, when it was refused for it
  bool folder_kept = false;  // an earlier file could not be put back
  // The complete mark could be neither synced nor taken back: nothing was
  // undone, and the journal waits for the next run (folder_kept too).
  bool journal_unsettled = false;
};

// True when the commit is complete. Else failure says why, and every
// earlier file is back unless failure.folder_kept. The journal is marked
// complete only after every step and OUT's folder are synced; should that
// mark's own sync fail, the mark is written back to pending and synced
// before any step is undone. note is written on
// standard error should a signal held across the commit end the run
// right after it.
bool run_commit(const CommitFolders& folders, int journal_fd, const CommitJournal& journal,
                const std::string& note, CommitFailure& failure);

}  // namespace stinfo::publish
