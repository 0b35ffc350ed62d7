#pragma once

// The table of the system calls the layer makes over Linux, and the fault
// seam's kinds each may be failed with. A call with kinds is made only
// through its wrapper (system_calls.h, folder_calls.h), which asks the seam
// with one of those kinds first; a call without is made where it is
// needed and never failed, for the reason its row gives.
//
// tests/layers/check_fault_points.py reads this table: every kind of
// FaultOp is in it, every kind in it is FaultOp's, each wrapper is asked
// only with the kinds of its call's row, and no other source of the layer
// makes a call of the table's first part directly.

#include <cstdint>

#include "platform/common/fault_seam.h"

namespace v2to3::platform {

constexpr std::uint32_t kinds_of(FaultOp kind) {
  return std::uint32_t{1} << static_cast<unsigned>(kind);
}
template <typename... More>
constexpr std::uint32_t kinds_of(FaultOp kind, More... more) {
  return kinds_of(kind) | kinds_of(more...);
}

struct SystemCall {
  const char* name;
  std::uint32_t kinds;  // 0: never failed
  const char* reason;   // why a call without kinds is not failed
};

inline constexpr SystemCall kSystemCalls[] = {
    // The file layer: each through its wrapper.
    {"open", kinds_of(FaultOp::kOpen, FaultOp::kCreate, FaultOp::kLookUp, FaultOp::kLock), ""},
    {"openat",
     kinds_of(FaultOp::kOpen, FaultOp::kCreate, FaultOp::kLookUp, FaultOp::kFolderRead,
              FaultOp::kFsync, FaultOp::kLock, FaultOp::kUnnamedFile, FaultOp::kDelete),
     ""},
    {"read", kinds_of(FaultOp::kRead), ""},
    {"pread", kinds_of(FaultOp::kRead, FaultOp::kLookUp), ""},
    {"write", kinds_of(FaultOp::kWrite), ""},
    {"pwrite", kinds_of(FaultOp::kWrite), ""},
    {"ftruncate", kinds_of(FaultOp::kWrite), ""},
    {"lseek", kinds_of(FaultOp::kRead, FaultOp::kWrite, FaultOp::kKernelCopy, FaultOp::kFolderRead),
     ""},
    {"close", kinds_of(FaultOp::kClose), ""},
    {"unlink", kinds_of(FaultOp::kDelete), ""},
    {"unlinkat", kinds_of(FaultOp::kDelete), ""},
    {"statvfs", kinds_of(FaultOp::kFreeSpace), ""},
    {"copy_file_range", kinds_of(FaultOp::kKernelCopy, FaultOp::kKernelCopyRefused), ""},
    {"fallocate", kinds_of(FaultOp::kKernelCopy), ""},
    {"stat", kinds_of(FaultOp::kLookUp), ""},
    {"lstat", kinds_of(FaultOp::kLookUp), ""},
    {"fstat", kinds_of(FaultOp::kLookUp), ""},
    {"fstatat", kinds_of(FaultOp::kLookUp), ""},
    {"access", kinds_of(FaultOp::kLookUp), ""},
    {"faccessat", kinds_of(FaultOp::kLookUp), ""},
    {"realpath", kinds_of(FaultOp::kLookUp), ""},
    {"readlink", kinds_of(FaultOp::kLookUp), ""},
    {"fdopendir", kinds_of(FaultOp::kFolderRead), ""},
    {"readdir", kinds_of(FaultOp::kFolderRead), ""},
    {"closedir", kinds_of(FaultOp::kFolderRead), ""},
    {"syscall", kinds_of(FaultOp::kFolderRead), ""},  // getdents64, which never allocates
    {"fsync", kinds_of(FaultOp::kFsync), ""},
    {"linkat", kinds_of(FaultOp::kLink), ""},
    {"renameat", kinds_of(FaultOp::kRename), ""},
    {"renameat2", kinds_of(FaultOp::kRename, FaultOp::kRenameFlag), ""},
    {"mkdirat", kinds_of(FaultOp::kMkdir), ""},
    {"flock", kinds_of(FaultOp::kLock), ""},
    {"fcntl", kinds_of(FaultOp::kLock, FaultOp::kOpen), ""},  // locks; copies of descriptors
    {"fchmod", kinds_of(FaultOp::kCreate, FaultOp::kMkdir), ""},
    {"fchmodat", kinds_of(FaultOp::kModeChange), ""},
    {"fchownat", kinds_of(FaultOp::kModeChange), ""},
    {"pipe2", kinds_of(FaultOp::kCreate), ""},
    // Beside the file layer: never failed.
    {"posix_spawn", 0,
     "a helper that cannot be started is met for real (a file that is no program)"},
    {"posix_spawn_file_actions_addopen", 0,
     "the helper's input from /dev/null, opened as it starts: a failure is posix_spawn's"},
    {"waitpid", 0, "fails only for a process that is not this one's child"},
    {"waitid", 0, "fails only for a process that is not this one's child"},
    {"kill", 0,
     "a signal to the helper, or the test whether a process lives: no failure to handle"},
    {"sigaction", 0, "the actions of fixed signals, which the system does not refuse"},
    {"sigprocmask", 0, "the mask of fixed signals, which the system does not refuse"},
    {"raise", 0, "ends the process by its signal: nothing follows to fail"},
    {"nanosleep", 0, "a pause; cut short by a signal, the wait around it goes on"},
    {"clock_gettime", 0, "the monotonic and real-time clocks, always there"},
    {"getrandom", 0, "its failure has its own fallback, the clock"},
    {"getpid", 0, "identity: cannot fail"},
    {"getppid", 0, "identity: cannot fail"},
    {"geteuid", 0, "identity: cannot fail"},
    {"getauxval", 0, "the kernel's word on raised rights: cannot fail"},
    {"prctl", 0, "the helper's end with its parent: best effort, the parent's watch stays"},
    {"strsignal", 0, "a text of the C library"},
};

}  // namespace v2to3::platform
