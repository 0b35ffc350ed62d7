#include "inspector/publish/commit_recovery.h"

#include <algorithm>

#include "inspector/common/display_text.h"
#include "inspector/publish/commit_steps.h"
#include "platform/folder_files.h"
#include "platform/folder_removal.h"
#include "platform/open_file_contents.h"
#include "platform/private_folder.h"

namespace {

constexpr const char* kTagStart = kCommitJournalStart;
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

// What a recovery did, in words: empty for a commit that had not begun,
// whose folder goes without a word.
std::string recovery_words(const CommitJournal& commit, int dropped, const UndoOutcome& undone) {
  if (commit.committed) {
    return dropped > 0 ? "a run was cut short after publishing it whole; its earlier files are "
                         "removed"
                       : "a run was cut short after publishing it whole";
  }
  if (!undone.whole) {
    return "a run was cut short while publishing it, and not all it replaced could be put back";
  }
  if (undone.put_back && undone.taken_away) {
    return "a run was cut short while publishing it; what it replaced is back, and the files it "
           "added are removed";
  }
  if (undone.put_back) {
    return "a run was cut short while publishing it; what it replaced is back";
  }
  if (undone.taken_away) {
    return "a run was cut short while publishing it; the files it added are removed";
  }
  return {};
}

// An abandoned commit in one private folder: obeyed, and said.
void recover_folder(int out_fd, const std::string& name, const std::string& folder_shown,
                    std::ostream& err) {
  // Looked at by name, then opened (never through a link) and looked at
  // again through the descriptor: a folder swapped in between is not obeyed.
  const auto obeyed = [](const EntryState& state) {
    return !state.is_link && state.error == 0 && state.kind == FileKind::kFolder &&
           state.owner == effective_user() && (state.mode & 0777U) == 0700;
  };
  CommitFolders folders{out_fd, -1};
  if (!obeyed(examine_entry(out_fd, name)) ||
      open_subfolder(out_fd, name, folders.private_folder) != 0) {
    return;
  }
  if (!obeyed(examine_open(folders.private_folder))) {
    close_file(folders.private_folder);
    return;
  }
  std::vector<std::string> names;
  int journal_fd = -1;
  const std::string journal =
      list_folder(folders.private_folder, names) == 0 ? journal_among(names) : std::string();
  std::string text;
  if (journal.empty() && names.empty() && maker_has_ended(name)) {
    // Made, and its maker killed before it could write its journal there.
    (void)remove_empty_folder(out_fd, name);
  }
  if (journal.empty() || open_file_at(folders.private_folder, journal, journal_fd) != 0 ||
      lock_file(journal_fd) != 0 || read_whole(journal_fd, text) != 0) {
    // No journal yet, or its run still holds it.
    close_file(journal_fd);
    close_file(folders.private_folder);
    return;
  }
  CommitJournal commit;
  const JournalReading reading = decode_journal(text, commit);
  const std::string private_shown =
      display_name(folder_shown == "." ? name : folder_shown + "/" + name);
  if (reading == JournalReading::kUnreadable) {
    // Not a journal of this program's: whatever the folder holds may be
    // someone's, and stays.
    err << "stinfo: " << private_shown
        << ": the journal of an unfinished commit there cannot be read; the folder is left as it "
           "is\n";
    close_file(journal_fd);
    close_file(folders.private_folder);
    return;
  }
  UndoOutcome undone;
  int dropped = 0;
  if (reading == JournalReading::kCommit && commit.committed) {
    dropped = drop_earlier_files(folders, commit.steps);
  } else if (reading == JournalReading::kCommit) {
    undone = undo_steps(folders, commit.steps);
    (void)sync_folder(out_fd);
  }
  const std::string words = recovery_words(commit, dropped, undone);
  if (!words.empty()) {
    const std::string& main = commit.steps.front().final_name;
    err << "stinfo: " << display_name(folder_shown == "." ? main : folder_shown + "/" + main)
        << ": " << words << (undone.whole ? "" : "; it waits in " + private_shown) << '\n';
  }
  if (undone.whole) {
    (void)remove_folder_at(out_fd, folders.private_folder, name.c_str());
  }
  close_file(journal_fd);
  close_file(folders.private_folder);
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
  if (list_folder(out_fd, names) != 0) {
    return;
  }
  const std::string prefix = ".stinfo-";
  for (const std::string& name : names) {
    if (starts_with(name, prefix)) {
      recover_folder(out_fd, name, folder_shown, err);
    }
  }
}
