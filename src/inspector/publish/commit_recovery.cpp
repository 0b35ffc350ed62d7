#include "inspector/publish/commit_recovery.h"

#include <algorithm>

#include "inspector/common/display_text.h"
#include "inspector/publish/commit_steps.h"
#include "platform/common/folder_listing.h"
#include "platform/common/unique_fd.h"
#include "platform/publish/folder_files.h"
#include "platform/publish/folder_removal.h"
#include "platform/publish/locked_file.h"
#include "platform/publish/name_lock.h"
#include "platform/publish/open_file_contents.h"
#include "platform/publish/private_folder.h"

namespace stinfo::publish {

namespace {

constexpr const char* kTagStart = v2to3::platform::kCommitJournalStart;
constexpr const char* kJournalEnd = ".journal";

bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// A journal's name: the tag's start, dashes, the journal's end. Of several
// such names the journal's is the longest, as its tag starts no other.
std::string journal_among(const std::vector<std::string>& names) {
  const std::string start = kTagStart;
  const std::string end = kJournalEnd;
  std::string found;
  for (const std::string& name : names) {
    if (name.size() < start.size() + end.size() || !starts_with(name, start) ||
        name.compare(name.size() - end.size(), end.size(), end) != 0) {
      continue;
    }
    const std::string dashes = name.substr(start.size(), name.size() - start.size() - end.size());
    if (dashes.find_first_not_of('-') == std::string::npos && name.size() > found.size()) {
      found = name;
    }
  }
  return found;
}

// "a", "a and b", "a, b and c", each as shown.
std::string listed(const std::vector<std::string>& names, const std::string& folder_shown) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0                  ? ""
             : i + 1 == names.size() ? " and "
                                     : ", ") +
            common::display_name(folder_shown == "." ? names[i] : folder_shown + "/" + names[i]);
  }
  return text;
}

// What a recovery did, in words: empty for a commit that had not begun,
// whose folder goes without a word.
std::string recovery_words(const CommitJournal& commit, int dropped, const UndoOutcome& undone,
                           const std::string& folder_shown) {
  if (commit.committed) {
    return dropped > 0 ? "it was published whole, and its clean-up had not finished: its earlier "
                         "files are removed now"
                       : "it was published whole, and its clean-up had not finished";
  }
  std::string words;
  if (undone.put_back && undone.taken_away) {
    words = "what it replaced is back, and the files it added are removed";
  } else if (undone.put_back) {
    words = "what it replaced is back";
  } else if (undone.taken_away) {
    words = "the files it added are removed";
  }
  const std::vector<std::string>& changed = undone.changed_since;
  if (!changed.empty()) {
    const bool one = changed.size() == 1;
    words += (words.empty() ? "" : "; ") + std::string("not recovered: ") +
             listed(changed, folder_shown) + (one ? " was" : " were") + " written since, and " +
             (one ? "is" : "are") + " left as " + (one ? "it stands" : "they stand");
  }
  if (!undone.whole && changed.empty()) {
    words += (words.empty() ? "" : "; ") + std::string("not all it replaced could be put back");
  }
  return words.empty() ? words : "a run was cut short while publishing it; " + words;
}

// A private folder of OUT's folder, and its journal, open and locked
// while this lives. folders.private_folder is private_folder's.
struct OpenedJournal {
  CommitFolders folders;
  v2to3::platform::UniqueFd private_folder;
  v2to3::platform::UniqueFd journal;
  std::string text;
};

// Whether a private folder is one this run may obey: of its user, mode
// 0700, not a link.
bool obeyed(const v2to3::platform::EntryState& state) {
  return !state.is_link && state.error == 0 && state.kind == v2to3::platform::FileKind::kFolder &&
         state.owner == v2to3::platform::effective_user() && (state.mode & 0777U) == 0700;
}

// Opens the journal of the private folder name when nobody holds it:
// looked at by name, then opened (never through a link) and looked at
// again through the descriptor, so a folder swapped in between is not
// obeyed. An empty folder whose maker has ended is removed on the way.
// held_too: read even while another holds it (a reader that holds the
// names, for whom no live commit of them can be under way, so that a
// journal held is one another reader or recovery is looking at).
bool open_abandoned_journal(int out_fd, const std::string& name, OpenedJournal& opened,
                            bool held_too = false) {
  opened.folders = CommitFolders{out_fd, -1};
  if (!obeyed(v2to3::platform::examine_entry(out_fd, name))) {
    return false;
  }
  int fd = -1;
  const int error = v2to3::platform::open_subfolder(out_fd, name, fd);
  opened.private_folder.reset(fd);
  opened.folders.private_folder = fd;
  if (error != 0 || !obeyed(v2to3::platform::examine_open(fd))) {
    return false;
  }
  std::vector<std::string> names;
  const bool names_read = v2to3::platform::list_folder(opened.folders.private_folder, names) == 0;
  const std::string journal = names_read ? journal_among(names) : std::string();
  const bool only_unlinked_journals =
      names_read && std::all_of(names.begin(), names.end(), [](const std::string& entry) {
        return starts_with(entry, kTagStart) && entry.size() > 12 &&
               entry.compare(entry.size() - 12, 12, ".journal.new") == 0;
      });
  if (journal.empty() && only_unlinked_journals && v2to3::platform::maker_has_ended(name)) {
    // Made, and its maker killed before its journal was linked in there.
    (void)v2to3::platform::remove_folder_at(out_fd, opened.folders.private_folder, name.c_str());
  }
  // No journal yet, or its run still holds it.
  int journal_fd = -1;
  if (journal.empty() || v2to3::platform::open_file_at(fd, journal, journal_fd) != 0) {
    return false;
  }
  opened.journal.reset(journal_fd);
  return (held_too || v2to3::platform::lock_file(journal_fd) == 0) &&
         v2to3::platform::read_whole(journal_fd, opened.text) == 0;
}

// Another user's private folder whose run has ended: never obeyed, but
// named, as what it was writing may be mixed.
void note_foreign_folder(int out_fd, const std::string& name, const std::string& private_shown,
                         std::ostream& err) {
  const v2to3::platform::EntryState state = v2to3::platform::examine_entry(out_fd, name);
  if (!state.is_link && state.error == 0 && state.kind == v2to3::platform::FileKind::kFolder &&
      state.owner != v2to3::platform::effective_user() && v2to3::platform::maker_has_ended(name)) {
    err << "stinfo: note: " << private_shown
        << ": another user's run left an unfinished publication there, which stinfo leaves "
           "alone: the files it was writing may be mixed\n";
  }
}

// An abandoned commit in one private folder: obeyed, and said.
void recover_folder(int out_fd, const std::string& name, const std::string& folder_shown,
                    std::ostream& err) {
  const std::string private_shown =
      common::display_name(folder_shown == "." ? name : folder_shown + "/" + name);
  OpenedJournal opened;
  if (!open_abandoned_journal(out_fd, name, opened)) {
    note_foreign_folder(out_fd, name, private_shown, err);
    return;
  }
  const CommitFolders& folders = opened.folders;
  const int journal_fd = opened.journal.get();
  CommitJournal commit;
  const JournalReading reading = decode_journal(opened.text, commit);
  if (reading == JournalReading::kUnreadable) {
    // Not a journal of this program's: whatever the folder holds may be
    // someone's, and stays.
    err << "stinfo: " << private_shown
        << ": the journal of an unfinished commit there cannot be read; the folder is left as it "
           "is\n";
    return;
  }
  UndoOutcome undone;
  int dropped = 0;
  // A recovery is a commit too: no reader of those names, and no other
  // commit of them, meanwhile.
  v2to3::platform::NameLock lock;
  std::vector<std::string> final_names(commit.steps.size());
  std::transform(commit.steps.begin(), commit.steps.end(), final_names.begin(),
                 [](const CommitStep& step) { return step.final_name; });
  if (reading == JournalReading::kCommit &&
      lock.take(out_fd, final_names, v2to3::platform::LockSide::kExclusive, nullptr) != 0) {
    return;
  }
  if (reading == JournalReading::kCommit && commit.kept) {
    return;  // left to the user by an earlier recovery, which said so
  }
  if (reading == JournalReading::kCommit && commit.committed) {
    dropped = drop_earlier_files(folders, commit.steps);
  } else if (reading == JournalReading::kCommit) {
    undone = undo_steps(folders, commit.steps);
    (void)v2to3::platform::sync_folder(out_fd);
  }
  const std::string words = recovery_words(commit, dropped, undone, folder_shown);
  if (!words.empty()) {
    const std::string& main = commit.steps.front().final_name;
    err << "stinfo: "
        << common::display_name(folder_shown == "." ? main : folder_shown + "/" + main) << ": "
        << words << (undone.whole ? "" : "; what it replaced waits in " + private_shown) << '\n';
  }
  if (!undone.whole && !undone.changed_since.empty()) {
    // All that can be done is done: what waits there is the user's to
    // judge, and no later run obeys the journal again.
    (void)v2to3::platform::write_byte_synced(journal_fd, 0, kJournalKept);
  }
  if (undone.whole) {
    (void)v2to3::platform::remove_folder_at(out_fd, folders.private_folder, name.c_str());
  }
}

}  // namespace

std::string commit_tag(const std::vector<std::string>& staged_names) {
  std::string tag = kTagStart;
  while (std::any_of(staged_names.begin(), staged_names.end(),
                     [&tag](const std::string& name) { return starts_with(name, tag); })) {
    tag += '-';
  }
  return tag;
}

std::string journal_name(const std::string& tag) {
  return tag + kJournalEnd;
}

void recover_abandoned_commits(int out_fd, const std::string& folder_shown, std::ostream& err) {
  std::vector<std::string> names;
  // A folder this process may not list (mode 0333) cannot be looked into.
  if (v2to3::platform::list_folder(out_fd, names) != 0) {
    return;
  }
  const std::string prefix = ".stinfo-";
  for (const std::string& name : names) {
    if (starts_with(name, prefix)) {
      recover_folder(out_fd, name, folder_shown, err);
    }
  }
}

bool unfinished_commit_on(int out_fd, const std::vector<std::string>& names) {
  std::vector<std::string> entries;
  if (v2to3::platform::list_folder(out_fd, entries) != 0) {
    return false;
  }
  for (const std::string& entry : entries) {
    OpenedJournal opened;
    CommitJournal commit;
    if (!starts_with(entry, ".stinfo-") || !open_abandoned_journal(out_fd, entry, opened, true) ||
        decode_journal(opened.text, commit) != JournalReading::kCommit || commit.committed ||
        commit.kept) {
      continue;
    }
    for (const CommitStep& step : commit.steps) {
      if (std::find(names.begin(), names.end(), step.final_name) != names.end()) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace stinfo::publish
