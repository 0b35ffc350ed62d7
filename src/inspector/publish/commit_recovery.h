#pragma once

// What a run killed outright in the middle of a commit leaves: its private
// folder, with the journal (commit_journal.h). The next publication into
// that folder (or a reader of a set there, reader_recovery.h) finds it
// and finishes the commit, when the journal says it was complete, or else
// undoes it (commit_steps.h), under the lock on its names, and says which;
// a file written since under one of them is left as it stands and named.
//
// A journal is abandoned when nobody holds its lock (flock, held by the
// run that writes it for the run's whole life), never judged by a process
// number that may have been reused. Only private folders of the user
// running it, of mode 0700, are obeyed, so a journal planted by another
// user is never followed (checked by name, and again through the folder
// opened); another user's, whose run has ended, is named in a note. One
// whose commit had not begun holds nothing but that run's
// unfinished files, and is removed without a word. One whose journal cannot
// be read is left as it is, with a word naming it: nothing in it is
// deleted. docs/design/publication.md (Recovery) has the rules whole.

#include <ostream>
#include <string>
#include <vector>

namespace stinfo::publish {

// The start of the names of a journal and of the earlier files in a
// private folder whose other files have these names: no such file's name
// starts with it.
std::string commit_tag(const std::vector<std::string>& staged_names);
std::string journal_name(const std::string& tag);

// Finishes or undoes the commits left unfinished in OUT's folder (open),
// named folder_shown in messages.
void recover_abandoned_commits(int out_fd, const std::string& folder_shown, std::ostream& err);

// Whether a commit that a run left unfinished (not complete) names any of
// the entries names of OUT's folder (open): what a reader of those files
// would read may be mixed. Asked while holding the names' shared lock, so
// that a journal held by another (a reader looking at it, a recovery not
// yet holding the names) counts too: no live commit of them is under way.
bool unfinished_commit_on(int out_fd, const std::vector<std::string>& names);

}  // namespace stinfo::publish
