#!/usr/bin/env python3
"""The fault seam's reach over the system calls of src/platform/ (Linux
sources; *_windows.* are the Windows build's), from the sources as they
stand:

1. no source but the wrappers (WRAPPERS) makes a call that the table of
   system calls (TABLE) lists with kinds: a direct ::open( or ::read(
   elsewhere fails, with its file and line; a call the table does not know
   at all fails too (a call outside the file layer is listed there without
   kinds, with the reason it is never failed);
2. every wrapper asks the seam (fault_strikes) before its call, and makes
   a call the table lists with kinds;
3. the kinds of the table and the kinds of FaultOp (fault_seam.h) are the
   same set, and every wrapper is asked only with kinds of its call's row:
   its own, or those its callers name (directly, or through a function of
   theirs that passes its kind on);
4. every kind of FaultOp is asked somewhere in the layer;
5. no other source reaches the file system by the C and C++ libraries'
   own ways (stdio files, std::filesystem's operations, file streams, the
   other POSIX file functions, the headers whose calls only the wrappers
   make), nor names a call of the table past its wrapper (a pointer, a
   using, a macro), nor names the wrappers otherwise than sys::; the
   wrappers' files make their calls inside wrappers only, one call to
   each.

    check_fault_points.py SRC_PLATFORM
"""
import pathlib
import re
import sys

SEAM = "common/fault_seam.h"
TABLE = "common/system_call_table.h"
WRAPPERS = ("common/system_calls.h", "common/folder_calls.h")
# Every file the compiler may read, not only the house's .cpp and .h.
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".cc", ".cxx", ".hpp", ".hh", ".hxx", ".inc", ".ipp")
# Not system calls: the C and C++ library's own functions.
LIBRARY = {"min", "max", "memcpy", "memset", "memcmp", "strlen", "strcmp", "strrchr", "strcpy",
           "strtol", "strerror", "path", "string", "to_string", "transform", "sort", "find_if",
           "fill", "equal", "accumulate", "move", "begin", "end", "exit", "free", "getchar",
           "fputs", "fflush", "vprintf", "release", "take", "finish", "add", "replace"}
# The C and C++ libraries' other ways to the file system, which no wrapper
# makes: called or named anywhere else, each would pass the seam by.
FILE_FUNCTIONS = {
    "fopen", "fopen64", "freopen", "fdopen", "fclose", "fread", "fwrite", "fgets", "fgetc",
    "fseek", "ftell", "remove", "rename", "tmpfile", "tmpnam", "tempnam", "mkstemp", "mkstemps",
    "mkostemp", "mkostemps", "mkdtemp", "creat", "creat64", "open64", "openat64", "openat2",
    "truncate", "truncate64", "ftruncate64", "mkdir", "rmdir", "link", "symlink", "symlinkat",
    "readlinkat", "chmod", "lchmod", "chown", "lchown", "fchown", "utime", "utimes", "utimensat",
    "futimens", "futimes", "mknod", "mknodat", "mkfifo", "mkfifoat", "dup", "dup2", "dup3",
    "pread64", "pwrite64", "preadv", "pwritev", "readv", "writev", "sendfile", "splice", "tee",
    "mmap", "msync", "statx", "stat64", "fstat64", "lstat64", "fstatat64", "statfs", "fstatfs",
    "fstatvfs", "sync", "syncfs", "fdatasync", "sync_file_range", "posix_fallocate",
    "posix_fadvise", "readahead", "opendir", "scandir", "scandirat", "nftw", "ftw", "glob",
    "rewinddir", "seekdir", "telldir", "getcwd", "get_current_dir_name", "getwd", "chdir",
    "fchdir", "chroot", "dlopen", "dlmopen", "popen", "system", "execv", "execve", "execvp",
    "execvpe", "execl", "execlp", "execle", "fexecve", "posix_spawnp",
    "posix_spawn_file_actions_addopen", "posix_spawn_file_actions_addchdir_np", "lockf",
    "euidaccess", "eaccess", "memfd_create", "name_to_handle_at", "open_by_handle_at",
    "getxattr", "lgetxattr", "fgetxattr", "setxattr", "listxattr", "removexattr", "inotify_init",
    "inotify_init1", "inotify_add_watch", "mount", "umount"}
# std::filesystem's operations (its paths, which only spell, are fine),
# under any name of the namespace, and the file streams.
LIBRARY_FILES = re.compile(
    r"\b(?:fs|filesystem)::(?!path\b)(\w+)|"
    r"\bnamespace\s+(?!fs\s*=)\w+\s*=\s*(?:::)?(std::filesystem)\b|"
    r"\busing\s+namespace\s+(?:::)?(std::filesystem)\b|"
    r"\b((?:basic_)?(?:i|o)?fstream|(?:basic_)?filebuf)\b")
# Headers whose file calls only the wrappers make.
FILE_HEADERS = {"fcntl.h", "dirent.h", "sys/file.h", "sys/statvfs.h", "sys/syscall.h",
                "sys/sendfile.h", "sys/mman.h", "sys/xattr.h", "sys/vfs.h", "sys/statfs.h",
                "sys/inotify.h", "sys/mount.h", "dlfcn.h", "ftw.h", "fts.h", "glob.h", "fstream"}
INCLUDE = re.compile(r"^[ \t]*#[ \t]*include[ \t]*<([^>]+)>", re.M)

CALL = re.compile(r"(?<![\w.>])::\s*([a-z_0-9]+)\s*\(")
# strikes() is the buffered file layer's own question (binary_file_internal.h).
ASK = re.compile(r"\b(?:fault_strikes|strikes)\(\s*(FaultOp::(\w+)|\w+)")
ROW = re.compile(r'\{\s*"(\w+)"\s*,\s*(0|kinds_of\((.*?)\))\s*,\s*((?:"[^"]*"\s*)+)\}', re.S)
KIND = re.compile(r"FaultOp::(\w+)")
WRAPPER = re.compile(r"^inline\s+[^(]*?\b(\w+)\(", re.M)
USE = re.compile(r"\bsys::(\w+)\s*\(")
# The wrappers by another name, whose questions the check would not see.
OTHER_NAME = re.compile(r"\bnamespace\s+\w+\s*=\s*[\w:]*\bsys\s*;|"
                        r"\busing\s+(?:namespace\s+)?[\w:]*\bsys\b")
# A function at namespace scope and its parameters, up to its body.
FUNCTION = re.compile(r"^[A-Za-z][^;{}()]*?\b(\w+)\(([^;{}()]*)\)[^;{}()]*\{", re.M)


def line_of(text: str, at: int) -> int:
    return text.count("\n", 0, at) + 1


def without_comments(text: str) -> str:
    # Kept line for line, so that offsets still give the line.
    return re.sub(r"/\*.*?\*/|//[^\n]*", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text,
                  flags=re.S)


def without_strings(text: str) -> str:
    # The words of a source's strings are no calls ("cannot open(...)"); a
    # character ('"') starts none.
    return re.sub(r"'(?:[^'\\\n]|\\.)'|\"(?:[^\"\\\n]|\\.)*\"",
                  lambda m: m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[0], text)


def bodies(text: str, pattern: re.Pattern):
    """(name, start offset, text) of each function whose header pattern
    finds at a line's start, up to its closing brace at column 0."""
    found = []
    for m in pattern.finditer(text):
        end = text.find("\n}", m.start())
        found.append((m.group(1), m.start(), text[m.start():end + 2 if end >= 0 else len(text)]))
    return found


def arguments(text: str, at: int) -> list[str]:
    """The arguments of the call whose "(" is at offset at, each stripped."""
    found, depth, start = [], 0, at + 1
    for i in range(at, len(text)):
        if text[i] in "([{":
            depth += 1
        elif text[i] in ")]}":
            depth -= 1
            if depth == 0:
                found.append(text[start:i].strip())
                return found
        elif text[i] == "," and depth == 1:
            found.append(text[start:i].strip())
            start = i + 1
    return found


def kind_parameters(text: str):
    """(function, start, end, index, name) of each function of text that
    takes a FaultOp: its name, the span of its body, and the place and name
    of that parameter."""
    found = []
    for m in FUNCTION.finditer(text):
        for index, parameter in enumerate(m.group(2).split(",")):
            named = re.match(r"\s*FaultOp\s+(\w+)", parameter)
            if named:
                end = text.find("\n}", m.start())
                found.append((m.group(1), m.start(), end if end >= 0 else len(text), index,
                              named.group(1)))
    return found


def blanked(text: str, start: int, end: int) -> str:
    return text[:start] + re.sub(r"[^\n]", " ", text[start:end]) + text[end:]


def kind_uses(text: str, own_kind: set, relays: dict):
    """(offset, wrapper, argument) of each question text puts to a wrapper
    that takes its kind: through sys::, or through a function that passes
    its kind on (relays: name -> place of its kind, wrapper)."""
    for m in USE.finditer(text):
        if m.group(1) in own_kind:
            given = arguments(text, m.end() - 1)
            yield m.start(), m.group(1), given[0] if given else ""
    for name, (index, wrapper) in relays.items():
        for m in re.finditer(rf"(?<!\w){name}\s*\(", text):
            given = arguments(text, m.end() - 1)
            if len(given) > index and not given[index].startswith("FaultOp "):  # its header
                yield m.start(), wrapper, given[index]


def main() -> int:
    platform = pathlib.Path(sys.argv[1])
    problems = []
    enum = re.search(r"enum class FaultOp \{(.*?)\};",
                     without_comments((platform / SEAM).read_text()), re.S)
    kinds = set(re.findall(r"\b(k\w+)\b", enum.group(1))) - {"kAny"} if enum else set()

    table_text = without_comments((platform / TABLE).read_text())
    rows = {}
    for m in ROW.finditer(table_text):
        rows[m.group(1)] = set(KIND.findall(m.group(3) or ""))
        if m.group(2) == "0" and not "".join(re.findall(r'"([^"]*)"', m.group(4))).strip():
            problems.append(f"{TABLE}:{line_of(table_text, m.start())}: ::{m.group(1)} is never "
                            f"failed, but its row gives no reason")
    file_calls = {name for name, row in rows.items() if row}

    named = set().union(*rows.values()) if rows else set()
    for kind in sorted(kinds - named):
        problems.append(f"FaultOp::{kind}: no row of the table of system calls may be failed "
                        f"with it")
    for kind in sorted(named - kinds):
        problems.append(f"{TABLE}: the table names {kind}, which FaultOp lacks")

    asked = set()
    wrapped = {}  # wrapper name -> its call
    own_kind = set()  # wrappers that take their kind from the caller
    for rel in WRAPPERS:
        text = without_strings(without_comments((platform / rel).read_text()))
        outside = text
        for name, start, body in bodies(text, WRAPPER):
            outside = blanked(outside, start, start + len(body))
            where = f"{rel}:{line_of(text, start)}: sys::{name}"
            calls = [m for m in CALL.finditer(body) if m.group(1) not in LIBRARY]
            if not calls:
                problems.append(f"{where} makes no system call")
                continue
            call = calls[0].group(1)
            wrapped[name] = call
            others = sorted({m.group(1) for m in calls} - {call})
            if others:
                problems.append(f"{where} makes ::{call} and {', '.join('::' + o for o in others)}:"
                                f" one call to a wrapper")
            if call not in file_calls:
                problems.append(f"{where} makes ::{call}, which the table lists with no kinds")
            ask = ASK.search(body)
            if ask is None or ask.start() > calls[0].start():
                problems.append(f"{where} makes ::{call} without asking the seam first")
                continue
            for m in ASK.finditer(body):
                if m.group(2) is None:
                    own_kind.add(name)
                    continue
                asked.add(m.group(2))
                if m.group(2) not in rows.get(call, set()):
                    problems.append(f"{where} asks {m.group(2)}, which is not a kind of ::{call}")
        for m in CALL.finditer(outside):
            if m.group(1) not in LIBRARY:
                problems.append(f"{rel}:{line_of(text, m.start())}: ::{m.group(1)} is called "
                                f"outside a wrapper")

    sources = []
    for path in sorted(platform.rglob("*")):
        rel = path.relative_to(platform).as_posix()
        if (path.suffix not in SOURCE_SUFFIXES or "_windows" in path.name or
                path.name == "windows_handles.h" or rel in WRAPPERS or rel == TABLE):
            continue
        sources.append((rel, without_strings(without_comments(path.read_text()))))

    # Functions that pass their caller's kind on to a wrapper, directly or
    # through another such function, wherever they are called from.
    takers = {rel: kind_parameters(text) for rel, text in sources}
    relays = {}
    grown = True
    while grown:
        grown = False
        for rel, text in sources:
            for name, start, end, index, parameter in takers[rel]:
                if name in relays:
                    continue
                for _, wrapper, argument in kind_uses(text[start:end], own_kind, relays):
                    if argument == parameter:
                        relays[name] = (index, wrapper)
                        grown = True
                        break

    # The library's ways to the file system: called, or named as a function.
    other = "|".join(sorted(FILE_FUNCTIONS))
    ways = re.compile(rf"(?<![\w:.>~])(?:std\s*::\s*|::\s*)?({other})\s*\(")
    every = "|".join(sorted(FILE_FUNCTIONS | file_calls))
    named_past = re.compile(
        rf"(?:(?<![\w.>&])&\s*(?:::\s*)?|(?<![\w.>])::\s*)({every})\b(?!\s*\()")
    in_macro = re.compile(rf"\b({every})\b")
    for rel, text in sources:
        for m in CALL.finditer(text):
            call = m.group(1)
            if call in LIBRARY or call in FILE_FUNCTIONS or (call in rows and not rows[call]):
                continue
            where = f"{rel}:{line_of(text, m.start())}"
            if call in rows:
                problems.append(f"{where}: ::{call} is called directly: call its wrapper (sys::)")
            else:
                problems.append(f"{where}: ::{call} is a call the table of system calls does "
                                f"not list")
        for m in ways.finditer(text):
            if m.group(1) in rows and not rows[m.group(1)]:
                continue  # never failed, for the reason its row gives
            problems.append(f"{rel}:{line_of(text, m.start())}: {m.group(1)} reaches the file "
                            f"system past the seam: call a wrapper (sys::)")
        for m in named_past.finditer(text):
            problems.append(f"{rel}:{line_of(text, m.start())}: {m.group(1)} is named past its "
                            f"wrapper (a pointer, a using): call the wrapper (sys::)")
        for define in re.finditer(r"^[ \t]*#[ \t]*define\b[^\n]*", text, re.M):
            for m in in_macro.finditer(define.group(0)):
                problems.append(f"{rel}:{line_of(text, define.start())}: a macro names "
                                f"{m.group(1)}, past its wrapper: call the wrapper (sys::)")
        for m in LIBRARY_FILES.finditer(text):
            way = next(g for g in m.groups() if g)
            problems.append(f"{rel}:{line_of(text, m.start())}: {way} reaches the file system "
                            f"past the seam: call a wrapper (sys::)")
        for m in INCLUDE.finditer(text):
            if m.group(1) in FILE_HEADERS:
                problems.append(f"{rel}:{line_of(text, m.start())}: <{m.group(1)}> declares "
                                f"calls only the wrappers make: include their header")
        # A call of the table made without its "::" is just as direct.
        for m in re.finditer(rf"(?<![\w:.>~])({'|'.join(sorted(file_calls))})\s*\(", text):
            problems.append(f"{rel}:{line_of(text, m.start())}: {m.group(1)} is called directly: "
                            f"call its wrapper (sys::)")
        for m in OTHER_NAME.finditer(text):
            problems.append(f"{rel}:{line_of(text, m.start())}: the wrappers are named otherwise "
                            f"than sys::, past the check of their kinds")
        for m in USE.finditer(text):
            if m.group(1) not in wrapped:
                problems.append(f"{rel}:{line_of(text, m.start())}: sys::{m.group(1)} is no "
                                f"wrapper of {', '.join(WRAPPERS)}")
        for at, wrapper, argument in kind_uses(text, own_kind, relays):
            where = f"{rel}:{line_of(text, at)}"
            kind = KIND.fullmatch(argument)
            if kind is None:
                # Only the kind a function is given, passed on inside it.
                if not any(start <= at < end and argument == parameter
                           for _, start, end, _, parameter in takers[rel]):
                    problems.append(f"{where}: sys::{wrapper} is asked with {argument}, not a kind")
                continue
            asked.add(kind.group(1))
            if kind.group(1) not in rows.get(wrapped[wrapper], set()):
                problems.append(f"{where}: sys::{wrapper} is asked with {kind.group(1)}, which is "
                                f"not a kind of ::{wrapped[wrapper]}")
        asked |= {m.group(2) for m in ASK.finditer(text) if m.group(2)}

    for call in sorted(file_calls - set(wrapped.values())):
        problems.append(f"{TABLE}: ::{call} has kinds, but no wrapper makes it")
    for kind in sorted(kinds - asked):
        problems.append(f"FaultOp::{kind} is asked nowhere in the layer")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
