#!/usr/bin/env python3
"""Checks the architecture of src/ and prints every breach as FILE:LINE.

1. Each folder of src/ includes only itself and the folders below it:
   platform and text at the bottom (neither uses the other), then format,
   then run, then reader, then writers, then control. The inspector stands
   beside control but on platform, text and format alone: it may not
   include run/, reader/ or writers/. Files directly in src/ (the thin
   mains) may include any.
   Inside the inspector each room includes only itself and the rooms below
   it (ROOM_RANK): common, then load, then report, draw and publish side by
   side, then export, then export/gdal, then command.
   The system layer is in parts by user (PLATFORM_RANK): common, what both
   programs use, then publish, stinfo's publication of whole files, then
   process, the export helper's process handling; each part includes only
   itself and the parts below it. The translator's folders use platform/
   common/ alone; the inspector may use every part.
2. System headers, POSIX's and Windows' (<filesystem>, <windows.h> and
   <io.h> among them), appear only in src/platform/, and GDAL's headers
   only in the rooms that talk to GDAL (GDAL_ROOMS).
3. Every process-wide variable (g_name or s_name, defined at namespace scope) is
   named in a reset_* or clear_* function of its folder, and every such
   function is called (from another reset, or from the tests' one reset in
   tests/support/reset_state.h), so that the tests and the fuzzer, which
   run many conversions in one process, cannot miss it; a scratch buffer
   says "not reset:" and why on its line.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "text": 0, "format": 1, "run": 2, "reader": 3, "writers": 4,
        "control": 5, "inspector": 5}
# The parts of the system layer, each using only those of lower rank.
PLATFORM_RANK = {"common": 0, "publish": 1, "process": 2}
# The only part of the system layer the translator's folders may include.
TRANSLATOR_PLATFORM = {"common"}
# An include of a part of the system layer: platform/PART/NAME.h.
PLATFORM_PART = re.compile(r'#\s*include\s*[<"]platform/(?:([^/<>"]+)/)?[^/<>"]+[>"]')
# What the inspector may use below it.
INSPECTOR_USES = {"platform", "text", "format"}
# The inspector's rooms, each using only those of lower rank.
ROOM_RANK = {"common": 0, "load": 1, "report": 2, "draw": 2, "publish": 2, "export": 3,
             "driver": 4, "export/gdal": 5, "command": 6}
# The only rooms that include a header of GDAL: the GDAL driver of the
# street files, and the export helper's side.
GDAL_ROOMS = {"driver", "export/gdal"}
GDAL = re.compile(r'#\s*include\s*[<"]((?:gdal|ogr|cpl)[\w]*\.h|ogrsf_frmts\.h)[>"]')
# An include of a room of the inspector.
ROOM = re.compile(r'#\s*include\s*[<"]inspector/((?:[^/<>"]+/)*)[^/<>"]+[>"]')
# Headers of the operating system, as opposed to those of C++ and of the
# libraries the inspector uses.
SYSTEM = re.compile(r'#\s*include\s*[<"]((?:sys|linux|asm|bits|netinet|arpa)/[^>"]+|'
                    r'(?:unistd|fcntl|signal|dirent|poll|termios|pthread|sched|spawn|pwd|grp|'
                    r'dlfcn|netdb|semaphore|syslog|utime|wait|errno|stdio|stdlib|string|'
                    r'strings|time|mman)\.h|csignal|filesystem)[>"]')
# Headers of Windows and of its C runtime (MSVC's and mingw-w64's): those
# the *_windows.cpp files include (windows.h, io.h) and the others a port
# reaches for. Windows finds them in any letter case, so they are matched
# in any.
WINDOWS_SYSTEM = re.compile(r'#\s*include\s*[<"]((?:windows|windef|winbase|winnt|winerror|'
                            r'winuser|winioctl|winsock2?|ws2tcpip|ws2def|fileapi|handleapi|'
                            r'processthreadsapi|synchapi|errhandlingapi|sysinfoapi|consoleapi|'
                            r'ntstatus|winternl|shellapi|shlobj|shlwapi|knownfolders|objbase|'
                            r'aclapi|accctrl|sddl|securitybaseapi|psapi|tlhelp32|userenv|'
                            r'bcrypt|wincrypt|io|direct|process|share|conio|dos|crtdbg|'
                            r'malloc)\.h)[>"]', re.IGNORECASE)


def is_system(line: str) -> bool:
    """An include of a header of the operating system, POSIX's or Windows'."""
    return bool(SYSTEM.search(line) or WINDOWS_SYSTEM.search(line))


# An include of one of our folders, quoted or in angle brackets (src/ is an
# include directory, so both compile).
OURS = re.compile(r'#\s*include\s*[<"]([^/<>"]+)/[^<>"]+[>"]')
# A quoted include without a folder: only the thin mains directly in src/
# may be included that way, and nothing may include them.
BARE = re.compile(r'#\s*include\s*"([^/"]+)"')
DEFINITION = re.compile(r'^\s*(?!extern\b|return\b)(?:static\s+|inline\s+)*[A-Za-z_][\w:<>*& ]*?'
                        r'\*?\s*\b((?:g|s)_\w+)\b\s*(?:\[[^\]]*\]\s*)*(?:=|;|\{)')
RESET = re.compile(r'^void\s+((?:reset|clear)_\w+)\s*\(\)\s*\{')
CALL = re.compile(r'\b((?:reset|clear)_\w+)\s*\(\s*\)\s*;')


def room_of(parts) -> str:
    """The room of a path below src/inspector/, as its folders: export/gdal."""
    folders = list(parts[:-1])
    for length in range(len(folders), 0, -1):
        name = "/".join(folders[:length])
        if name in ROOM_RANK:
            return name
    return ""


# A line that opens a namespace block (named, nested or anonymous), and one
# that closes one.
NAMESPACE_OPEN = re.compile(r'^\s*namespace\b[^;{]*\{\s*$')
NAMESPACE_CLOSE = re.compile(r'^\s*\}\s*// namespace\b')


def at_file_scope(depth: int, namespaces: int) -> bool:
    """File scope, or directly inside namespace blocks (anonymous or named)."""
    return depth <= namespaces


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    defined = {}   # folder -> [(file, line, name)]
    resets = {}    # folder -> text of its reset functions
    resets_defined = []  # (file, line, name) of every reset function
    calls = set()  # reset and clear functions called anywhere in src/ or the tests
    # The tests' one reset, and the resets of tests/support/ it calls.
    support = src.parent / "tests" / "support"
    for path in sorted(support.glob("*")) if support.is_dir() else ():
        if path.suffix in (".h", ".cpp"):
            calls.update(CALL.findall(path.read_text()))
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(src)
        folder = rel.parts[0] if len(rel.parts) > 1 else None
        if folder is not None and folder not in RANK:
            problems.append(f"{path}:1: folder '{folder}' has no place in the layering")
            continue
        room = room_of(rel.parts[1:]) if folder == "inspector" else None
        part = rel.parts[1] if folder == "platform" and len(rel.parts) > 2 else None
        if folder == "platform" and part not in PLATFORM_RANK:
            problems.append(f"{path}:1: the system layer's files live in its parts: "
                            f"{', '.join(sorted(PLATFORM_RANK))}")
            continue
        if room == "" and path.parent.name != "viewer":
            problems.append(f"{path}:1: the inspector's files live in its rooms: "
                            f"{', '.join(sorted(ROOM_RANK))}")
            continue
        lines = path.read_text().splitlines()
        body = None
        depth = 0  # braces open at this line, to tell file scope from a body
        namespaces = 0  # of those, the namespace blocks
        for number, line in enumerate(lines, 1):
            for called in CALL.findall(line):
                calls.add(called)
            if folder is not None:
                m = OURS.search(line)
                if m and m.group(1) in RANK and m.group(1) != folder:
                    used = m.group(1)
                    if folder == "inspector":
                        if used not in INSPECTOR_USES:
                            problems.append(f"{path}:{number}: inspector/ may not include {used}/")
                    elif RANK[used] >= RANK[folder]:
                        problems.append(f"{path}:{number}: {folder}/ may not include {used}/")
                pm = PLATFORM_PART.search(line)
                if pm:
                    used = pm.group(1)
                    if used not in PLATFORM_RANK:
                        problems.append(f"{path}:{number}: include names no part of platform/: "
                                        f"{', '.join(sorted(PLATFORM_RANK))}")
                    elif part is not None:
                        if PLATFORM_RANK[used] > PLATFORM_RANK[part]:
                            problems.append(f"{path}:{number}: platform/{part}/ may not include "
                                            f"platform/{used}/")
                    elif folder != "inspector" and used not in TRANSLATOR_PLATFORM:
                        problems.append(f"{path}:{number}: {folder}/ may not include "
                                        f"platform/{used}/ (only platform/"
                                        f"{'/, platform/'.join(sorted(TRANSLATOR_PLATFORM))}/)")
                if room:
                    rm = ROOM.search(line)
                    if rm:
                        used = room_of(tuple(rm.group(1).split("/")) + ("x",))
                        if used == "":
                            problems.append(f"{path}:{number}: include names no room of the "
                                            f"inspector")
                        elif used != room and ROOM_RANK[used] >= ROOM_RANK[room]:
                            problems.append(f"{path}:{number}: inspector/{room}/ may not include "
                                            f"inspector/{used}/")
                if GDAL.search(line) and room not in GDAL_ROOMS:
                    problems.append(f"{path}:{number}: GDAL header outside "
                                    f"{', '.join('src/inspector/' + r + '/' for r in sorted(GDAL_ROOMS))}")
                b = BARE.search(line)
                if b:
                    problems.append(f"{path}:{number}: include \"{b.group(1)}\" names no folder")
                if is_system(line) and folder != "platform":
                    problems.append(f"{path}:{number}: system header outside src/platform/")
                if path.suffix == ".cpp":
                    d = DEFINITION.match(line) if body is None and at_file_scope(depth, namespaces) else None
                    if d and "not reset:" not in line:
                        defined.setdefault(folder, []).append((path, number, d.group(1)))
                    r = RESET.match(line)
                    if r:
                        resets_defined.append((path, number, r.group(1)))
                        body = []
                    elif body is not None:
                        if line.startswith("}"):
                            resets[folder] = resets.get(folder, "") + "\n".join(body)
                            body = None
                        else:
                            body.append(line)
            elif is_system(line):
                problems.append(f"{path}:{number}: system header outside src/platform/")
            depth += line.count("{") - line.count("}")
            if NAMESPACE_OPEN.match(line):
                namespaces += 1
            elif NAMESPACE_CLOSE.match(line):
                namespaces -= 1
    for folder, names in defined.items():
        text = resets.get(folder, "")
        for path, number, name in names:
            if not re.search(rf"\b{name}\b", text):
                problems.append(f"{path}:{number}: {name} is not reset by a reset_ or clear_ "
                                f"function of {folder}/")
    for path, number, name in resets_defined:
        if name not in calls:
            problems.append(f"{path}:{number}: {name} is never called, so the tests never reset "
                            f"what it resets")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
