#include "inspector/publish/commit.h"

#include "platform/publish/folder_files.h"
#include "platform/publish/open_file_contents.h"
#include "platform/publish/publication_guard.h"

namespace stinfo::publish {

namespace {

// The signals wait while this lives, in a program that handles them.
class CommitHold {
 public:
  CommitHold() : guard_(v2to3::platform::publication_guard()) {
    if (guard_ != nullptr) {
      guard_->hold();
    }
  }
  ~CommitHold() { release(nullptr); }
  CommitHold(const CommitHold&) = delete;
  CommitHold& operator=(const CommitHold&) = delete;

  void release(const char* note) {
    if (guard_ != nullptr && !released_) {
      guard_->release(note);
    }
    released_ = true;
  }

 private:
  const v2to3::platform::PublicationGuard* guard_;
  bool released_ = false;
};

}  // namespace

bool run_commit(const CommitFolders& folders, int journal_fd, const CommitJournal& journal,
                const std::string& note, CommitFailure& failure) {
  // Written down first: the journal, and the private folder's entries.
  failure = CommitFailure{};
  failure.error = v2to3::platform::rewrite_whole(journal_fd, encode_journal(journal));
  if (failure.error == 0) {
    failure.error = v2to3::platform::sync_folder(folders.private_folder);
  }
  if (failure.error != 0) {
    return false;
  }
  CommitHold hold;
  std::size_t taken = 0;
  for (; taken < journal.steps.size() && failure.error == 0; ++taken) {
    failure.final_name = journal.steps[taken].final_name;
    failure.error = take_step(folders, journal.steps[taken], failure.refusal);
  }
  if (failure.error == 0) {
    failure.final_name.clear();
    failure.error = v2to3::platform::sync_folder(folders.out);
  }
  bool marked = false;  // the complete mark may be on disk
  if (failure.error == 0) {
    marked = true;
    failure.error = v2to3::platform::write_byte_synced(journal_fd, 0, kJournalCommitted);
  }
  if (failure.error == 0) {
    hold.release(note.c_str());
    drop_earlier_files(folders, journal.steps);
    return true;
  }
  const v2to3::platform::PublicationGuard* guard = v2to3::platform::publication_guard();
  // A complete mark whose sync failed may be on disk: it is taken back, and
  // synced, before anything is undone, or else nothing is touched and the
  // journal is left as it is for the next run (either mark it reads there
  // is of a whole side: every step taken, or a commit to undo).
  if (marked && v2to3::platform::write_byte_synced(journal_fd, 0, kJournalPending) != 0) {
    failure.journal_unsettled = true;
    failure.folder_kept = true;
  } else {
    const std::vector<CommitStep> steps(journal.steps.begin(),
                                        journal.steps.begin() + static_cast<long>(taken));
    failure.folder_kept = !undo_steps(folders, steps).whole;
    (void)v2to3::platform::sync_folder(folders.out);
  }
  if (failure.folder_kept && guard != nullptr && folders.watched >= 0) {
    // What is not the run's own stays in the private folder: no signal
    // may now clear it.
    guard->forget(folders.watched);
  }
  return false;
}

}  // namespace stinfo::publish
