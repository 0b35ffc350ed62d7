#pragma once

// A folder of this run's own, made with mkdtemp inside the folder of an
// output, where the output is written before it is renamed onto its final
// name. Nobody else writes there, so files that a library opens and names
// itself (without O_EXCL) cannot meet another run's. Its name starts with
// the number of the process that makes it, ".stinfo-PID-", so that what a
// process killed outright leaves can be told from anyone else's.
//
// Every private folder is known to the signal clean-up until it is removed:
// after arm_output_signals(), SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE
// remove each such folder with every file in it, whoever named the files,
// and then end the process by the same signal (the default action restored
// and the signal raised again). A signal that the process was started with
// ignored (nohup, a background job) stays ignored. The handler lists each
// folder through a descriptor kept open on it, so it needs no memory and
// no path, only async-signal-safe calls.
//
// SIGXFSZ is ignored from then on: a write beyond the file size limit
// fails with EFBIG, which the writer reports, instead of killing the
// process.

#include <string>

struct PrivateFolder {
  int slot = -1;     // in the clean-up's table; -1 when there is no folder
  std::string path;  // parent + "/.stinfo-PID-XXXXXX", as made
};

// Installs the handlers (once) and ignores SIGXFSZ.
void arm_output_signals();

// Makes a private folder inside parent; 0, or the errno value of the
// failure (EMFILE when this process holds too many already).
int make_private_folder(const std::string& parent, PrivateFolder& folder);

// Removes every file in the folder and the folder itself, and forgets it;
// nothing else is touched. A folder whose entries cannot all be removed
// stays, forgotten all the same.
void remove_private_folder(PrivateFolder& folder);

// Removes the private folders that process pid made directly in parent
// and left there, with every file in them: each entry whose name starts
// with ".stinfo-PID-" and that is a folder itself, not a link to one.
// Nothing else is touched, and no link is followed. Meant for a child that
// has ended and is not reaped yet, whose number nobody else can take.
void remove_private_folders_of(const std::string& parent, int pid);

// A child process that owns private folders of its own: the clean-up first
// passes the signal on to it and waits for it to end, so that it removes
// them itself; a child still running about 2 s later is killed. Zero
// forgets it.
void pass_signals_to_child(int pid);

// Holds the five signals back (nested holds allowed) over steps that must
// be done whole or undone, such as renaming several files into place; a
// signal that arrives meanwhile acts when the last hold is released.
void hold_signals();
void release_signals();

// Forgets every private folder without removing it, gives up the child,
// and puts back the signal actions found when arming: a new process's
// state, for tests that run many outputs in one process.
void reset_output_signals();
