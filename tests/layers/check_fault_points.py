#!/usr/bin/env python3
"""The system calls of src/platform/ (over Linux) against the fault seam's
kinds, from the sources as they stand:

1. every call the layer makes is known here: a call of the file layer,
   with the seam's kinds that may fail it (FILE_CALLS), or one outside the
   file layer (process, signals, clock, identity: OUTSIDE), which the seam
   does not cover;
2. the kinds FILE_CALLS names and the kinds of FaultOp (fault_seam.h) are
   the same, and each kind is asked somewhere in the layer;
3. each file call is asked for: the function making it asks the seam, or
   every caller of that function in the layer does (a helper such as
   open_at, asked once by each of its users) - but for the calls of
   UNASKED, each named with its function, which no fault reaches yet.

    check_fault_points.py SRC_PLATFORM
"""
import pathlib
import re
import sys

FILE_CALLS = {
    "open": {"kOpen", "kCreate", "kLookUp", "kLock"},
    "openat": {"kOpen", "kCreate", "kLookUp", "kMkdir", "kFolderRead", "kFsync", "kLock",
               "kUnnamedFile", "kDelete"},
    "read": {"kRead"}, "pread": {"kRead", "kLookUp"},
    "write": {"kWrite"}, "pwrite": {"kWrite"}, "ftruncate": {"kWrite"},
    "close": {"kClose"}, "closedir": {"kFolderRead", "kLookUp"},
    "unlink": {"kDelete"}, "unlinkat": {"kDelete"},
    "statvfs": {"kFreeSpace"},
    "copy_file_range": {"kKernelCopy", "kKernelCopyRefused"},
    "fallocate": {"kKernelCopy", "kKernelCopyRefused"}, "lseek": {"kRead", "kKernelCopy"},
    "stat": {"kLookUp"}, "lstat": {"kLookUp"}, "fstat": {"kLookUp"}, "fstatat": {"kLookUp"},
    "access": {"kLookUp"}, "faccessat": {"kLookUp"}, "realpath": {"kLookUp"},
    "readlink": {"kLookUp"},
    "opendir": {"kFolderRead", "kLookUp"}, "fdopendir": {"kFolderRead"},
    "readdir": {"kFolderRead", "kLookUp"},
    "fsync": {"kFsync"}, "linkat": {"kLink"},
    "renameat": {"kRename"}, "renameat2": {"kRename", "kRenameFlag"},
    "mkdirat": {"kMkdir"}, "flock": {"kLock"}, "fcntl": {"kLock"},
    "fchmod": {"kCreate", "kMkdir", "kLock", "kModeChange"}, "fchmodat": {"kModeChange"},
    "fchownat": {"kModeChange"}, "pipe2": {"kCreate"},
    "syscall": {"kDelete"},  # the folder removal's getdents64
}
OUTSIDE = {"sigaction", "sigprocmask", "raise", "kill", "waitpid", "waitid", "posix_spawn",
           "getpid", "getppid", "geteuid", "getauxval", "prctl", "clock_gettime", "nanosleep",
           "getrandom"}
# Not system calls: the C and C++ library's own functions.
LIBRARY = {"min", "max", "memcpy", "memset", "memcmp", "strlen", "strcmp", "strrchr", "strcpy",
           "strtol", "strsignal", "strerror", "path", "string", "to_string", "wcscpy",
           "to_wstring", "transform", "sort", "find_if", "fill", "equal", "accumulate", "move",
           "begin", "end", "exit", "free", "getchar", "fputs", "fflush", "vprintf",
           "symlink_status", "exists", "is_regular_file", "is_directory", "equivalent",
           "directory_iterator", "release", "take", "finish", "add", "replace"}
# Calls no fault reaches yet, by FILE:FUNCTION:CALL: each is to be given a
# fault point, and then taken off this list.
UNASKED = {
    "common/descriptor_io.cpp:read_fully_at:pread",
    "common/descriptor_io.cpp:write_all_bytes:write",
    "common/file_descriptor.cpp:end_of_file_descriptor:lseek",
    "common/file_descriptor.cpp:identity_of_file_descriptor:fstat",
    "common/folder_lock.cpp:lock_current_folder:open",
    "common/folder_lock.cpp:lock_with_retry:flock",
    "common/interrupt_cleanup.cpp:remove_staging_file:unlink",
    "common/output_files.cpp:close_output:close",
    "common/output_files.cpp:examine_name:lstat",
    "common/output_files.cpp:examine_name:stat",
    "common/output_files.cpp:identity_of_descriptor:fstat",
    "common/output_files.cpp:identity_of_path:stat",
    "common/path_names.cpp:is_folder_name:stat",
    "common/path_names.cpp:is_regular_file_name:stat",
    "common/path_names.cpp:unsearchable_folder:faccessat",
    "process/child_process.cpp:duplicate_descriptor:fcntl",
    "process/child_process.cpp:executable_folder:readlink",
    "process/child_process.cpp:helper_file_state:access",
    "process/child_process.cpp:helper_file_state:stat",
    "process/child_process.cpp:read_all:read",
    "process/child_process.cpp:run_helper:pipe2",
    "process/helper_trust.cpp:helper_trust:realpath",
    "process/helper_trust.cpp:passes:lstat",
    "process/helper_trust.cpp:passes:stat",
    "publish/folder_removal.cpp:remove_entry:openat",
    "publish/folder_removal.cpp:remove_entry:unlinkat",
    "publish/folder_removal.cpp:remove_folder_at:unlinkat",
    "publish/folder_removal.cpp:visit_entries_signal_safe:lseek",
    "publish/folder_removal.cpp:visit_entries_signal_safe:syscall",
    "publish/name_lock.cpp:mark:fcntl",
    "publish/name_lock.cpp:marked_by_another:fcntl",
    "publish/private_folder.cpp:on_signal:write",
    "publish/private_folder.cpp:watch_folder:fcntl",
}

CALL = re.compile(r"(?<![\w.>])::([a-z_0-9]+)\s*\(")
ASK = re.compile(r"\b(?:fault_strikes|strikes|look_up_fails)\(\s*(?:FaultOp::(\w+))?")
HEADER = re.compile(r"^[A-Za-z].*?\b(\w+)\(")


def functions(path: pathlib.Path):
    """(name, first line, text) of each function, by its header at column 0."""
    lines = path.read_text().splitlines()
    found = []
    for number, line in enumerate(lines):
        m = HEADER.match(line)
        if m and not line.startswith(("namespace", "struct", "class", "enum")):
            found.append([m.group(1), number, []])
        if found:
            found[-1][2].append(line)
    return [(name, start, "\n".join(body)) for name, start, body in found]


def asks(text: str) -> set:
    kinds = set()
    for m in ASK.finditer(text):
        kinds.add(m.group(1) or "kLookUp")
    return kinds


def main() -> int:
    platform = pathlib.Path(sys.argv[1])
    seam = (platform / "common" / "fault_seam.h").read_text()
    enum = re.search(r"enum class FaultOp \{(.*?)\};", seam, re.S).group(1)
    enum = re.sub(r"//[^\n]*", "", enum)
    kinds = set(re.findall(r"\b(k\w+)\b", enum)) - {"kAny"}
    problems = []
    everything = []
    for path in sorted(platform.rglob("*.cpp")):
        if path.name.endswith("_windows.cpp"):
            continue
        for name, start, text in functions(path):
            everything.append((path, name, start, text))
    asked_anywhere = set()
    for _, _, _, text in everything:
        asked_anywhere |= asks(text)

    def callers_ask(name: str) -> bool:
        callers = [t for _, n, _, t in everything
                   if n != name and re.search(rf"(?<![\w:.>]){name}\(", t)]
        return bool(callers) and all(asks(t) for t in callers)

    unasked_seen = set()
    for path, name, start, text in everything:
        for m in CALL.finditer(text):
            call = m.group(1)
            if call in LIBRARY or call in OUTSIDE:
                continue
            rel = path.relative_to(platform)
            if call not in FILE_CALLS:
                problems.append(f"{rel}: {name}: ::{call} is a call this check does not know: "
                                f"put it in FILE_CALLS or OUTSIDE")
                continue
            if asks(text) or callers_ask(name):
                continue
            key = f"{rel}:{name}:{call}"
            if key in UNASKED:
                unasked_seen.add(key)
                continue
            problems.append(f"{rel}: {name}: ::{call} asks no fault point (nor do all its callers)")
    for key in sorted(UNASKED - unasked_seen):
        problems.append(f"{key}: asked for now (or gone): take it off UNASKED")
    named = set().union(*FILE_CALLS.values())
    for kind in sorted(kinds - named):
        problems.append(f"FaultOp::{kind} fails no system call listed in FILE_CALLS")
    for kind in sorted(named - kinds):
        problems.append(f"FILE_CALLS names {kind}, which FaultOp lacks")
    for kind in sorted(kinds - asked_anywhere):
        problems.append(f"FaultOp::{kind} is asked nowhere in the layer")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
