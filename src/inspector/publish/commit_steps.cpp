#include "inspector/publish/commit_steps.h"

#include <cerrno>

#include "inspector/common/display_text.h"
#include "platform/publish/folder_files.h"

namespace stinfo::publish {

namespace {

// Whether link() failed because this file system, or its rules for this
// user, make no second name for the file.
bool no_hard_link(int error) {
  return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS;
}

// from (in from_folder) onto to (in to_folder) while nothing has the name
// to: EEXIST otherwise. A file system without RENAME_NOREPLACE gets a hard
// link and an unlink, and one without hard links a plain rename after a
// look, the best it allows.
int move_without_replacing(int from_folder, const std::string& from, int to_folder,
                           const std::string& to) {
  const int renamed =
      rename_entry(from_folder, from, to_folder, to, v2to3::platform::RenameMode::kNoReplace);
  if (!v2to3::platform::refuses_rename_flag(renamed)) {
    return renamed;
  }
  const int linked = v2to3::platform::link_entry(from_folder, from, to_folder, to);
  if (linked == 0) {
    (void)v2to3::platform::unlink_entry(from_folder, from);
    return 0;
  }
  if (linked != EPERM && !v2to3::platform::refuses_rename_flag(linked)) {
    return linked;
  }
  // A look that fails is no answer: the rename below would replace
  // whatever is there.
  const v2to3::platform::EntryState there = v2to3::platform::examine_entry(to_folder, to);
  if (there.error != 0) {
    return there.error;
  }
  if (there.present()) {
    return EEXIST;
  }
  return rename_entry(from_folder, from, to_folder, to, v2to3::platform::RenameMode::kReplacing);
}

std::string refusal_of(const v2to3::platform::EntryState& state) {
  return std::string("it is ") + common::file_kind_words(state.kind);
}

// The earlier file kept in the private folder by a hard link (or moved
// there), and the new file renamed over its name.
int place_by_link(const CommitFolders& f, const CommitStep& step, std::string& refusal) {
  bool moved_aside = false;
  int kept = v2to3::platform::link_entry(f.out, step.final_name, f.private_folder, step.aside);
  if (kept != 0 && no_hard_link(kept)) {
    kept = rename_entry(f.out, step.final_name, f.private_folder, step.aside,
                        v2to3::platform::RenameMode::kReplacing);
    moved_aside = kept == 0;
    const v2to3::platform::EntryState out =
        moved_aside ? v2to3::platform::examine_entry(f.private_folder, step.aside)
                    : v2to3::platform::EntryState{};
    if (moved_aside && !out.replaceable()) {
      (void)move_without_replacing(f.private_folder, step.aside, f.out, step.final_name);
      if (out.error != 0) {
        return out.error;
      }
      refusal = refusal_of(out);
      return EISDIR;
    }
  }
  if (kept != 0) {
    return kept;
  }
  if (!moved_aside) {
    return rename_entry(f.private_folder, step.staged, f.out, step.final_name,
                        v2to3::platform::RenameMode::kReplacing);
  }
  const int placed = move_without_replacing(f.private_folder, step.staged, f.out, step.final_name);
  if (placed != 0) {
    (void)move_without_replacing(f.private_folder, step.aside, f.out, step.final_name);
  }
  return placed;
}

int exchange_in(const CommitFolders& f, const CommitStep& step, std::string& refusal);

int place(const CommitFolders& f, const CommitStep& step, std::string& refusal) {
  if (step.had_earlier) {
    return exchange_in(f, step, refusal);
  }
  const int placed = move_without_replacing(f.private_folder, step.staged, f.out, step.final_name);
  // With leave to replace, a file that took the free name meanwhile (another
  // run's) is replaced as an earlier one would be.
  if (placed == EEXIST && step.may_replace &&
      v2to3::platform::examine_entry(f.out, step.final_name).replaceable()) {
    return exchange_in(f, step, refusal);
  }
  return placed;
}

int exchange_in(const CommitFolders& f, const CommitStep& step, std::string& refusal) {
  const int exchanged = rename_entry(f.private_folder, step.staged, f.out, step.final_name,
                                     v2to3::platform::RenameMode::kExchange);
  if (exchanged == ENOENT) {
    // The earlier file went meanwhile: the name is taken as a free one.
    return move_without_replacing(f.private_folder, step.staged, f.out, step.final_name);
  }
  if (v2to3::platform::refuses_rename_flag(exchanged)) {
    return place_by_link(f, step, refusal);
  }
  if (exchanged != 0) {
    return exchanged;
  }
  const v2to3::platform::EntryState out =
      v2to3::platform::examine_entry(f.private_folder, step.staged);
  if (!out.replaceable()) {
    (void)rename_entry(f.private_folder, step.staged, f.out, step.final_name,
                       v2to3::platform::RenameMode::kExchange);
    if (out.error != 0) {
      return out.error;
    }
    refusal = refusal_of(out);
    return EISDIR;
  }
  return 0;
}

// An earlier file out of a name this output no longer writes. What is not
// the file that was there when the commit was planned is put back and
// left, as is anything that is no regular file or link.
int set_aside(const CommitFolders& f, const CommitStep& step) {
  const int moved = rename_entry(f.out, step.final_name, f.private_folder, step.aside,
                                 v2to3::platform::RenameMode::kReplacing);
  if (moved == ENOENT) {
    return 0;
  }
  if (moved != 0) {
    return moved;
  }
  const v2to3::platform::EntryState out =
      v2to3::platform::examine_entry(f.private_folder, step.aside);
  if (!out.replaceable() || !out.stamp().same_file_as(step.earlier)) {
    (void)move_without_replacing(f.private_folder, step.aside, f.out, step.final_name);
  }
  return out.error;
}

// What undoing a step did.
enum class Undone { kNothing, kPutBack, kTakenAway, kFailed, kChangedSince };

Undone undone_if(bool ok, Undone what) {
  return ok ? what : Undone::kFailed;
}

// Whether an entry could not be looked at: then nothing is known of it,
// and nothing is done on the strength of its absence. (A link whose
// target cannot be reached is still seen, as itself.)
bool unseen(const v2to3::platform::EntryState& state) {
  return state.error != 0 && !state.is_link;
}

// Whether the entry is the new file the step placed: its stamp, and the
// digest of its bytes, read again; unread when they could not be.
bool is_placed_file(int folder_fd, const std::string& name,
                    const v2to3::platform::EntryState& state, const CommitStep& step,
                    bool& unread) {
  unread = false;
  if (!state.present() || state.is_link || !state.stamp().same_file_as(step.placed)) {
    return false;
  }
  v2to3::platform::FileStamp now;
  unread = stamp_file_at(folder_fd, name, false, now) != 0;
  return !unread && now.same_file_as(step.placed) && now.digest == step.placed.digest;
}

bool is_earlier_file(const v2to3::platform::EntryState& state, const CommitStep& step) {
  return step.had_earlier && state.replaceable() && state.stamp().same_file_as(step.earlier);
}

Undone undo_place(const CommitFolders& f, const CommitStep& step) {
  const v2to3::platform::EntryState now = v2to3::platform::examine_entry(f.out, step.final_name);
  const v2to3::platform::EntryState staged =
      v2to3::platform::examine_entry(f.private_folder, step.staged);
  const v2to3::platform::EntryState aside =
      step.aside.empty() ? v2to3::platform::EntryState{}
                         : v2to3::platform::examine_entry(f.private_folder, step.aside);
  bool unread = false;
  const bool placed = is_placed_file(f.out, step.final_name, now, step, unread);
  if (unread || unseen(now) || unseen(staged) || unseen(aside)) {
    return Undone::kFailed;  // the next run tries again
  }
  // The staged name still holds the new file: this step was not taken (or,
  // with the link fallback, its second name is there).
  const bool staged_new = staged.present() && staged.stamp().same_file_as(step.placed);
  if (placed && staged.present() && !staged_new) {
    return undone_if(rename_entry(f.private_folder, step.staged, f.out, step.final_name,
                                  v2to3::platform::RenameMode::kExchange) == 0,
                     Undone::kPutBack);
  }
  if (placed && step.had_earlier && is_earlier_file(aside, step)) {
    return undone_if(rename_entry(f.private_folder, step.aside, f.out, step.final_name,
                                  v2to3::platform::RenameMode::kReplacing) == 0,
                     Undone::kPutBack);
  }
  if (placed && staged_new) {
    // both names of the new file
    return undone_if(v2to3::platform::unlink_entry(f.out, step.final_name) == 0,
                     Undone::kTakenAway);
  }
  if (placed) {
    return undone_if(rename_entry(f.out, step.final_name, f.private_folder, step.staged,
                                  v2to3::platform::RenameMode::kReplacing) == 0,
                     Undone::kTakenAway);
  }
  if (now.present() && !staged_new && !is_earlier_file(now, step)) {
    // The step was taken, and what is there now is not its file: the user's,
    // written since, left as it stands.
    return Undone::kChangedSince;
  }
  // The name was emptied since: the earlier file goes back onto it.
  const std::string& waiting = is_earlier_file(aside, step)                        ? step.aside
                               : staged.present() && is_earlier_file(staged, step) ? step.staged
                                                                                   : std::string();
  if (!now.present() && !waiting.empty()) {
    return undone_if(move_without_replacing(f.private_folder, waiting, f.out, step.final_name) == 0,
                     Undone::kPutBack);
  }
  return Undone::kNothing;
}

Undone undo_set_aside(const CommitFolders& f, const CommitStep& step) {
  const v2to3::platform::EntryState aside =
      v2to3::platform::examine_entry(f.private_folder, step.aside);
  if (!aside.present()) {
    return unseen(aside) ? Undone::kFailed : Undone::kNothing;
  }
  const v2to3::platform::EntryState now = v2to3::platform::examine_entry(f.out, step.final_name);
  if (unseen(now)) {
    return Undone::kFailed;
  }
  if (now.present()) {
    return Undone::kChangedSince;
  }
  return undone_if(
      is_earlier_file(aside, step) &&
          move_without_replacing(f.private_folder, step.aside, f.out, step.final_name) == 0,
      Undone::kPutBack);
}

// Whether the private folder holds only what is the run's own: no earlier
// file, bar a second name of one that is back under its own.
bool holds_only_its_own(const CommitFolders& f, const CommitStep& step) {
  if (step.kind == CommitStep::kPlace) {
    const v2to3::platform::EntryState staged =
        v2to3::platform::examine_entry(f.private_folder, step.staged);
    if (unseen(staged) || (staged.present() && !staged.stamp().same_file_as(step.placed))) {
      return false;
    }
  }
  const v2to3::platform::EntryState aside =
      step.aside.empty() ? v2to3::platform::EntryState{}
                         : v2to3::platform::examine_entry(f.private_folder, step.aside);
  if (!aside.present()) {
    return !unseen(aside);
  }
  const v2to3::platform::EntryState now = v2to3::platform::examine_entry(f.out, step.final_name);
  return aside.replaceable() && now.present() && now.identity == aside.identity;
}

// An earlier file the complete commit may now drop: the one recorded, or,
// where none was, one that took a free name meanwhile and was replaced
// with leave to.
bool droppable(const v2to3::platform::EntryState& state, const CommitStep& step) {
  return state.replaceable() &&
         (step.had_earlier ? is_earlier_file(state, step) : step.may_replace);
}

}  // namespace

int take_step(const CommitFolders& folders, const CommitStep& step, std::string& refusal) {
  return step.kind == CommitStep::kPlace ? place(folders, step, refusal) : set_aside(folders, step);
}

UndoOutcome undo_steps(const CommitFolders& folders, const std::vector<CommitStep>& steps) {
  UndoOutcome outcome;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const Undone undone =
        it->kind == CommitStep::kPlace ? undo_place(folders, *it) : undo_set_aside(folders, *it);
    outcome.whole = outcome.whole && undone != Undone::kFailed;
    if (undone == Undone::kChangedSince) {
      outcome.changed_since.insert(outcome.changed_since.begin(), it->final_name);
    }
    outcome.put_back = outcome.put_back || undone == Undone::kPutBack;
    outcome.taken_away = outcome.taken_away || undone == Undone::kTakenAway;
  }
  for (const CommitStep& step : steps) {
    outcome.whole = outcome.whole && holds_only_its_own(folders, step);
  }
  return outcome;
}

int drop_earlier_files(const CommitFolders& folders, const std::vector<CommitStep>& steps) {
  int dropped = 0;
  for (const CommitStep& step : steps) {
    if (step.kind == CommitStep::kPlace) {
      const v2to3::platform::EntryState staged =
          v2to3::platform::examine_entry(folders.private_folder, step.staged);
      if (staged.present() && !staged.stamp().same_file_as(step.placed) &&
          droppable(staged, step) &&
          v2to3::platform::unlink_entry(folders.private_folder, step.staged) == 0) {
        ++dropped;
      }
    }
    const v2to3::platform::EntryState aside =
        step.aside.empty() ? v2to3::platform::EntryState{}
                           : v2to3::platform::examine_entry(folders.private_folder, step.aside);
    if (aside.present() && droppable(aside, step) &&
        v2to3::platform::unlink_entry(folders.private_folder, step.aside) == 0) {
      ++dropped;
    }
  }
  return dropped;
}

}  // namespace stinfo::publish
