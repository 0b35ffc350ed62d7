#!/usr/bin/env python3
"""tests/layers/check_fault_points.py on small trees of src/platform/ made
here: a sound tree passes, and each breach of the seam is refused with its
place.

    check_fault_points_test.py CHECK_FAULT_POINTS
"""
import pathlib
import subprocess
import sys
import tempfile

SEAM = """enum class FaultOp {
  kOpen,  // an open
  kRead,
  kAny,
};
"""
TABLE = """inline constexpr SystemCall kSystemCalls[] = {
    {"open", kinds_of(FaultOp::kOpen), ""},
    {"read", kinds_of(FaultOp::kRead), ""},
    {"getpid", 0, "identity: cannot fail"},
};
"""
OPEN = """inline int open(FaultOp kind, const char* path, int flags) {
  if (fault_strikes(kind, path)) {
    return -1;
  }
  return ::open(path, flags);
}
"""
READ = """inline ssize_t read(int fd, void* to, std::size_t n) {
  if (fault_strikes(FaultOp::kRead, nullptr)) {
    return -1;
  }
  return ::read(fd, to, n);
}
"""
USER = """#include "platform/common/system_calls.h"

int open_at(FaultOp kind, const char* path) {
  return sys::open(kind, path, 0);
}

int first(char* buffer) {
  const int fd = open_at(FaultOp::kOpen, "a");
  return static_cast<int>(sys::read(fd, buffer, 1)) + ::getpid();
}
"""
# What looks like a way past the seam but is none: a kind passed on twice,
# a variable named as a call, the words of a string, a path of the library.
LOOKALIKES = """int twice(int folder, FaultOp how) {
  return open_at(how, "c") + folder;
}

bool synced(bool sync, int flags) {
  const char* said = "cannot open(it), nor link(it)";
  return (flags & 2) != 0 && sync && said != nullptr && fs::path("a").has_stem() &&
         twice(1, FaultOp::kOpen) > 0;
}
"""
SOUND = {
    "common/fault_seam.h": SEAM,
    "common/system_call_table.h": TABLE,
    "common/system_calls.h": OPEN + READ,
    "common/folder_calls.h": "",
    "common/user.cpp": USER,
    "publish/lookalikes.cpp": LOOKALIKES,
    # The Windows build's sources call their system as they must.
    "common/user_windows.cpp": "int f() { return ::read(0, nullptr, 0); }\n",
}

# (what the tree changes, a text the refusal must hold, or None for none)
CASES = [
    ({}, None),
    ({"publish/direct.cpp": "int f() {\n  return ::open(\"a\", 0);\n}\n"},
     "publish/direct.cpp:2: ::open is called directly"),
    ({"process/direct.h": "inline int f() { return ::read(0, nullptr, 0); }\n"},
     "process/direct.h:1: ::read is called directly"),
    # A quote character starts no string that would hide the call.
    ({"process/quote.cpp": "int f() {\n  return '\"' + ::open(\"a\", 0);\n}\n"},
     "process/quote.cpp:2: ::open is called directly"),
    ({"process/direct.inc": "inline int f() { return ::read(0, nullptr, 0); }\n"},
     "process/direct.inc:1: ::read is called directly"),
    ({"publish/plain.cpp": "int f() {\n  return read(0, nullptr, 0);\n}\n"},
     "publish/plain.cpp:2: read is called directly"),
    ({"common/library.cpp": "bool f() {\n  return fs::exists(\"a\") || std::fopen(\"b\", \"r\");\n}\n"},
     "common/library.cpp:2: exists reaches the file system past the seam"),
    ({"common/user.cpp": USER + "int g() { return ::unlink(\"a\"); }\n"},
     "common/user.cpp:11: ::unlink is a call the table of system calls does not list"),
    ({"common/system_calls.h": OPEN + READ.replace("fault_strikes(FaultOp::kRead, nullptr)",
                                                   "fd < 0")},
     "sys::read makes ::read without asking the seam first"),
    ({"common/system_calls.h": OPEN.replace("  return ::open(path, flags);\n", "") +
      OPEN.replace("open(FaultOp", "reopen(FaultOp").replace(
          "  if (fault_strikes(kind, path)) {\n    return -1;\n  }\n", "") + READ},
     "sys::reopen makes ::open without asking the seam first"),
    ({"common/user.cpp": USER.replace("FaultOp::kOpen", "FaultOp::kRead")},
     "common/user.cpp:8: sys::open is asked with kRead, which is not a kind of ::open"),
    ({"common/fault_seam.h": SEAM.replace("  kAny", "  kWrite,\n  kAny")},
     "FaultOp::kWrite: no row of the table of system calls may be failed with it"),
    ({"common/system_call_table.h": TABLE.replace("FaultOp::kRead)", "FaultOp::kRead, "
                                                  "FaultOp::kLink)")},
     "the table names kLink, which FaultOp lacks"),
    ({"common/system_call_table.h": TABLE.replace('"identity: cannot fail"', '""')},
     "::getpid is never failed, but its row gives no reason"),
    ({"common/system_calls.h": OPEN},
     "::read has kinds, but no wrapper makes it"),
    # A function passing its caller's kind on is followed into other files.
    ({"publish/other.cpp": "int g() {\n  return open_at(FaultOp::kRead, \"b\");\n}\n"},
     "publish/other.cpp:2: sys::open is asked with kRead, which is not a kind of ::open"),
    ({"common/user.cpp": USER.replace("FaultOp::kOpen", "kind_of_choice")},
     "sys::open is asked with kind_of_choice, not a kind"),
    # ... named as a relay's parameter is no kind passed on outside it,
    ({"publish/local.cpp": "int g() {\n  const FaultOp kind = FaultOp::kRead;\n"
                           "  return sys::open(kind, \"b\", 0);\n}\n"},
     "publish/local.cpp:3: sys::open is asked with kind, not a kind"),
    # ... and a relay is followed when called by its namespace, when its kind
    # is not its first parameter, and through another relay.
    ({"publish/other.cpp": "int g() {\n  return platform::open_at(FaultOp::kRead, \"b\");\n}\n"},
     "publish/other.cpp:2: sys::open is asked with kRead, which is not a kind of ::open"),
    ({"publish/other.cpp": "int g() {\n  return twice(0, FaultOp::kRead);\n}\n"},
     "publish/other.cpp:2: sys::open is asked with kRead, which is not a kind of ::open"),
    # The libraries' own ways to the file system, and a call named past its
    # wrapper, each with its place.
    *[({"publish/way.cpp": f"int f() {{\n  {way}\n}}\n"}, f"publish/way.cpp:2: {said}")
      for way, said in [
          ("return mkstemp(name);", "mkstemp reaches the file system past the seam"),
          ("return std::remove(\"a\");", "remove reaches the file system past the seam"),
          ("return ::getcwd(b, 1) != nullptr;", "getcwd reaches the file system past the seam"),
          ("return posix_spawn_file_actions_addopen(a, 0, \"b\", 0, 0);",
           "posix_spawn_file_actions_addopen reaches the file system past the seam"),
          ("std::ifstream in{\"a\"};", "ifstream reaches the file system past the seam"),
          ("for (auto& e : fs::directory_iterator{\"a\"}) {}",
           "directory_iterator reaches the file system past the seam"),
          ("namespace stdfs = std::filesystem;",
           "std::filesystem reaches the file system past the seam"),
          ("auto* o = &::open;", "open is named past its wrapper"),
          ("auto* o = &read;", "read is named past its wrapper"),
          ("using ::open;", "open is named past its wrapper"),
          ("#define OPEN_IT open", "a macro names open, past its wrapper"),
          ("#include <sys/mman.h>", "<sys/mman.h> declares calls only the wrappers make"),
          ("namespace calls = platform::sys;", "the wrappers are named otherwise than sys::"),
          ("using sys::open;", "the wrappers are named otherwise than sys::"),
      ]],
    # The wrappers' files: each wrapper makes one call, and no call is made
    # outside a wrapper.
    ({"common/system_calls.h": OPEN.replace("  return ::open(path, flags);\n",
                                            "  const int fd = ::open(path, flags);\n"
                                            "  ::fsync(fd);\n  return fd;\n") + READ},
     "sys::open makes ::open and ::fsync: one call to a wrapper"),
    ({"common/folder_calls.h": "static int raw(const char* path) {\n"
                               "  return ::open(path, 0);\n}\n"},
     "common/folder_calls.h:2: ::open is called outside a wrapper"),
]


def run(check: str, changes: dict) -> tuple[int, str]:
    with tempfile.TemporaryDirectory() as scratch:
        platform = pathlib.Path(scratch) / "platform"
        for rel, text in {**SOUND, **changes}.items():
            path = platform / rel
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, check, str(platform)], capture_output=True,
                              text=True)
        return done.returncode, done.stdout


def main() -> int:
    check = sys.argv[1]
    failures = 0
    for changes, refusal in CASES:
        status, out = run(check, changes)
        label = ", ".join(changes) or "the sound tree"
        if refusal is None and (status != 0 or out):
            print(f"FAIL: {label} refused:\n{out}")
            failures += 1
        elif refusal is not None and (status == 0 or refusal not in out):
            print(f"FAIL: {label}: expected '{refusal}', got status {status}:\n{out}")
            failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
