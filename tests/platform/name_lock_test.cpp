// The publication's lock on names: who waits for whom, that a wait is said
// once, that no file is made, and that a killed holder's lock goes with it.

#include "platform/publish/name_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/publish/folder_files.h"
#include "support/fault_plan.h"
#include "support/folder_snapshot.h"
#include "support/scratch_dir.h"

namespace {

using namespace v2to3::platform;

struct Holder {
  LockSide side;
  const char* name;
};

// Whether the second waits while the first holds its lock, and how many
// times it said so.
int times_said_waiting(const ScratchDir& dir, const Holder& first, const Holder& second,
                       bool& waited) {
  int folder = -1;
  EXPECT_EQ(open_folder_path(dir.path(), folder), 0);
  NameLock held;
  EXPECT_EQ(held.take(folder, {first.name}, first.side, nullptr), 0);
  std::atomic<bool> done{false};
  int said = 0;
  std::thread other([&] {
    NameLock lock;
    EXPECT_EQ(lock.take(folder, {"x.dbf", second.name}, second.side, [&] { ++said; }), 0);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  waited = !done;
  held.release();
  other.join();
  close_descriptor(folder);
  return said;
}

TEST(NameLock, WritersWaitForEveryHolderOfANameAndReadersOnlyForWriters) {
  const ScratchDir dir;
  const struct {
    Holder first;
    Holder second;
    bool waits;
  } rows[] = {
      {{LockSide::kExclusive, "o.shp"}, {LockSide::kExclusive, "o.shp"}, true},
      {{LockSide::kExclusive, "m.st1"}, {LockSide::kShared, "m.st1"}, true},
      {{LockSide::kShared, "m.st1"}, {LockSide::kExclusive, "m.st1"}, true},
      {{LockSide::kShared, "m.st1"}, {LockSide::kShared, "m.st1"}, false},
      // apart only by letter case: one file on a file system that folds it
      {{LockSide::kExclusive, "O.SHP"}, {LockSide::kExclusive, "o.shp"}, true},
      {{LockSide::kExclusive, "a.shp"}, {LockSide::kExclusive, "b.shp"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.first.name) + " then " + row.second.name);
    bool waited = false;
    EXPECT_EQ(times_said_waiting(dir, row.first, row.second, waited), row.waits ? 1 : 0);
    EXPECT_EQ(waited, row.waits);
  }
  EXPECT_EQ(snapshot_folder(dir.path()), FolderSnapshot{});
}

// A holder that never lets go (a process stopped in its commit) keeps
// nobody waiting past the limit: ETIMEDOUT, and nothing held.
TEST(NameLock, NoWaitLastsPastItsLimit) {
  const ScratchDir dir;
  int folder = -1;
  ASSERT_EQ(open_folder_path(dir.path(), folder), 0);
  NameLock held;
  ASSERT_EQ(held.take(folder, {"m.st1"}, LockSide::kExclusive, nullptr), 0);
  for (const LockSide side : {LockSide::kExclusive, LockSide::kShared}) {
    NameLock lock;
    EXPECT_EQ(lock.take(folder, {"m.st1"}, side, nullptr, 1), ETIMEDOUT);
  }
  held.release();
  NameLock after;
  EXPECT_EQ(after.take(folder, {"m.st1"}, LockSide::kExclusive, nullptr, 1), 0);
  close_descriptor(folder);
}

// Each call of a take failed in turn (its open, a mark, a query whether
// another holds a mark): the take fails with the call's error and holds
// nothing; a query that failed never passes for no other holder.
TEST(NameLock, EachFailedCallFailsTheTake) {
  const ScratchDir dir;
  int folder = -1;
  ASSERT_EQ(open_folder_path(dir.path(), folder), 0);
  for (const LockSide side : {LockSide::kExclusive, LockSide::kShared}) {
    int nth = 1;
    for (; nth < 20; ++nth) {
      set_fault_plan({.op = FaultOp::kLock, .nth = nth});
      NameLock lock;
      const int error = lock.take(folder, {"a.shp", "a.dbf"}, side, nullptr, 1);
      const bool struck = fault_has_struck();
      clear_fault_plan();
      if (!struck) {
        EXPECT_EQ(error, 0);
        break;
      }
      EXPECT_EQ(error, EIO) << "call " << nth;
      NameLock after;
      EXPECT_EQ(after.take(folder, {"a.shp", "a.dbf"}, LockSide::kExclusive, nullptr, 1), 0)
          << "call " << nth;
    }
    EXPECT_GE(nth, side == LockSide::kExclusive ? 8 : 6);  // the open, 2 marks, 2 or 4 queries
  }
  close_descriptor(folder);
}

TEST(NameLock, AKilledHoldersLockGoesWithIt) {
  const ScratchDir dir;
  int folder = -1;
  ASSERT_EQ(open_folder_path(dir.path(), folder), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    NameLock lock;
    (void)lock.take(folder, {"o.shp"}, LockSide::kExclusive, nullptr);
    (void)::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  bool said = false;
  {
    NameLock lock;
    std::thread killer([child] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(child, SIGKILL);
    });
    EXPECT_EQ(lock.take(folder, {"o.shp"}, LockSide::kExclusive, [&] { said = true; }), 0);
    killer.join();
  }
  EXPECT_TRUE(said);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(ready[1]);
  close_descriptor(folder);
  EXPECT_EQ(snapshot_folder(dir.path()), FolderSnapshot{});
}

}  // namespace
