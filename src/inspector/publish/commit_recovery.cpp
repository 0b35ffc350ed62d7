#include "inspector/publish/commit_recovery.h"

#include <algorithm>
#include <optional>

#include "inspector/common/display_text.h"
#include "inspector/publish/commit_steps.h"
#include "platform/folder_files.h"
#include "platform/folder_removal.h"

namespace {

constexpr const char* kTagStart = ".stinfo-commit";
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

// An abandoned commit in one private folder: obeyed, and said.
void recover_folder(int out_fd, const std::string& name, const std::string& folder_shown,
                    std::ostream& err) {
  const EntryState state = examine_entry(out_fd, name);
  if (state.is_link || state.kind != FileKind::kFolder || state.owner != effective_user() ||
      state.mode != 0700) {
    return;
  }
  CommitFolders folders{out_fd, -1};
  if (open_subfolder(out_fd, name, folders.private_folder) != 0) {
    return;
  }
  std::vector<std::string> names;
  int journal_fd = -1;
  const std::string journal =
      list_folder(folders.private_folder, names) == 0 ? journal_among(names) : std::string();
  std::string text;
  if (journal.empty() || open_file_at(folders.private_folder, journal, journal_fd) != 0 ||
      lock_file(journal_fd) != 0 || read_whole(journal_fd, text) != 0) {
    // No journal yet, or its run still holds it.
    close_file(journal_fd);
    close_file(folders.private_folder);
    return;
  }
  const std::optional<CommitJournal> commit = decode_journal(text);
  bool whole = true;
  const std::string main = commit ? commit->steps.front().final_name : name;
  const std::string shown = display_name(folder_shown == "." ? main : folder_shown + "/" + main);
  if (commit && commit->committed) {
    drop_earlier_files(folders, commit->steps);
    err << "stinfo: " << shown
        << ": a run was cut short after publishing it whole; its earlier files are removed\n";
  } else if (commit) {
    whole = undo_steps(folders, commit->steps);
    (void)sync_folder(out_fd);
    if (whole) {
      err << "stinfo: " << shown
          << ": a run was cut short while publishing it; what it replaced is back\n";
    } else {
      err << "stinfo: " << shown
          << ": a run was cut short while publishing it, and not all it replaced could be put "
             "back; it waits in "
          << display_name(folder_shown == "." ? name : folder_shown + "/" + name) << '\n';
    }
  }
  if (whole) {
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
