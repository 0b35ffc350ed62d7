#pragma once

// One writer per published name, and readers that see one set: a lock on
// names of a folder, taken by a publication while it commits (exclusive)
// and by a reader while it reads a set's files (shared), so that no
// commit lands between a reader's files and no two commits of one name
// mix their files.
//
// The lock is made of open file description locks (F_OFD_SETLK) on the
// folder itself, two bytes per name at an offset derived from the name (a
// 64-bit hash of it in lower case, so that names apart only by letter case
// share it): no file is made, and a crashed holder's lock goes with its
// process. A folder can be opened for reading only, and so carry read
// locks only: the exclusive side is built from them as Dekker's algorithm
// is from flags. A writer marks its names' writer bytes and then looks
// for another's mark there (both back off, at random, when both see one)
// and then waits for the readers' bytes to clear; a reader marks the
// readers' bytes and then backs off while a writer's mark is there. Of two
// that mark and then look, the later looks after both marks, so at least
// one sees the other. A name that hashes like another only makes their
// publications wait for each other.
//
// Never the flock on the folder that the translator holds for the staging
// file (folder_lock.h): the two are independent, so a conversion never
// waits for stinfo, nor stinfo for a conversion. Nothing waits forever:
// after kNameLockWaitSeconds the lock answers ETIMEDOUT. A folder this
// process may not read (mode 0333) cannot be locked: such a lock is taken
// as held, like the translator's there.

#include <functional>
#include <string>
#include <vector>

namespace v2to3::platform {

inline constexpr int kNameLockWaitSeconds = 20;

enum class LockSide { kShared, kExclusive };

class NameLock {
 public:
  NameLock() = default;
  ~NameLock() { release(); }
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;

  // Takes the side on the names (entries of the open folder, O_PATH will
  // do), waiting for another holder up to wait_seconds; before_waiting is
  // called once, before the first wait. 0, or the errno value of the
  // failure (ETIMEDOUT).
  int take(int folder_fd, const std::vector<std::string>& names, LockSide side,
           const std::function<void()>& before_waiting, int wait_seconds = kNameLockWaitSeconds);
  void release();

 private:
  int fd_ = -1;
  std::vector<long long> offsets_;  // of the names' writer bytes
};

}  // namespace v2to3::platform
