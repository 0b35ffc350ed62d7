#pragma once

namespace v2to3::platform {

// One conversion per folder at a time.
//
// Every run keeps its staging file under the same fixed name in the current
// directory, so two runs in one folder (a batch script, two terminals)
// would delete and recreate each other's copy. A run therefore holds an
// exclusive advisory lock (flock) on the current directory itself from the
// first moment it touches the staging file: no file is added to the folder,
// and the lock dies with the process, however it ends.

enum class FolderLock {
  kHeld,     // this process holds the folder
  kRefused,  // the file system cannot lock it: go on without
};

// Takes the lock on the current directory, waiting for another holder to
// end; before_waiting is called once, before the wait, when there is one.
FolderLock lock_current_folder(void (*before_waiting)());

// Gives the lock up, as the end of the process does.
void reset_folder_lock();

}  // namespace v2to3::platform
