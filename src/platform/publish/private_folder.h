#pragma once

// stinfo's signal clean-up of its outputs. A private folder is a folder of
// this run's own, made inside the folder of an output, where the output is
// written before it is renamed onto its final name (see
// inspector/publish/). Its name starts with the number of the process that
// makes it, ".stinfo-PID-".
//
// After arm_output_signals(), the signals that end a run
// (termination_signals.h) first pass the signal on to a helper process
// (pass_signals_to_child) and wait for it, then remove each private folder
// known to the clean-up with every file in it, whoever named the files,
// and end the process by the same signal. The handler lists each folder
// through a descriptor kept open on it, so it needs no memory and no path,
// only async-signal-safe calls. Arming also installs the publication
// guard (publication_guard.h), so the commits of this program's outputs
// are taken with the signals held.
//
// SIGXFSZ is ignored from then on: a write beyond the file size limit
// fails with EFBIG, which the writer reports, instead of killing the
// process.

#include <string>

#include "platform/common/termination_signals.h"

namespace v2to3::platform {

struct PrivateFolder {
  int slot = -1;     // in the clean-up's table; -1 when there is no folder
  std::string path;  // parent + "/.stinfo-PID-XXXXXX", as made
};

// Installs the handlers (once) and ignores SIGXFSZ.
void arm_output_signals();

// The start of the names of the private folders that process pid makes,
// and a fresh name of this process's own.
std::string private_folder_prefix(int pid);
std::string new_private_folder_name();

// Whether the process whose number a private folder's name carries has
// ended (no process has that number now).
bool maker_has_ended(const std::string& name);

// Makes a private folder inside parent, known to the clean-up; 0, or the
// errno value of the failure (EMFILE when this process holds too many
// already).
int make_private_folder(const std::string& parent, PrivateFolder& folder);

// The start of the name of a commit's journal in a private folder
// (inspector/publish/commit_recovery.h).
inline constexpr const char* kCommitJournalStart = ".stinfo-commit";

// Removes the private folders that process pid made directly in parent
// and left there, with every file in them: each entry whose name starts
// with ".stinfo-PID-" and that is a folder itself, not a link to one.
// Nothing else is touched, and no link is followed. A folder whose journal
// holds a commit is left for the next run's recovery: it may hold earlier
// files. Meant for a child that
// has ended and is not reaped yet, whose number nobody else can take.
void remove_private_folders_of(const std::string& parent, int pid);

// A child process that owns private folders of its own: the clean-up first
// passes the signal on to it and waits for it to end, so that it removes
// them itself; a child still running about 2 s later is killed. Zero
// forgets it.
void pass_signals_to_child(int pid);

// Forgets every private folder without removing it, gives up the child,
// and puts back the signal actions found when arming: a new process's
// state, for tests that run many outputs in one process.
void reset_output_signals();

}  // namespace v2to3::platform
