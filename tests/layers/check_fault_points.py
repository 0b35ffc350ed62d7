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
4. every kind of FaultOp is asked somewhere in the layer.

    check_fault_points.py SRC_PLATFORM
"""
import pathlib
import re
import sys

SEAM = "common/fault_seam.h"
TABLE = "common/system_call_table.h"
WRAPPERS = ("common/system_calls.h", "common/folder_calls.h")
# Not system calls: the C and C++ library's own functions.
LIBRARY = {"min", "max", "memcpy", "memset", "memcmp", "strlen", "strcmp", "strrchr", "strcpy",
           "strtol", "strerror", "path", "string", "to_string", "transform", "sort", "find_if",
           "fill", "equal", "accumulate", "move", "begin", "end", "exit", "free", "getchar",
           "fputs", "fflush", "vprintf", "release", "take", "finish", "add", "replace"}
# The C and C++ library's own ways to the file system, which would pass the
# seam by: the stdio files and std::filesystem's operations (its paths,
# which only spell, are fine).
LIBRARY_FILES = re.compile(
    r"(?<![\w.>])(?:std::)?(fopen|freopen|fread|fwrite|fclose|remove|rename|tmpfile|opendir)"
    r"\s*\(|\b(?:fs|filesystem)::(?!path\b)(\w+)\s*\(")

CALL = re.compile(r"(?<![\w.>])::([a-z_0-9]+)\s*\(")
# strikes() is the buffered file layer's own question (binary_file_internal.h).
ASK = re.compile(r"\b(?:fault_strikes|strikes)\(\s*(FaultOp::(\w+)|\w+)")
ROW = re.compile(r'\{\s*"(\w+)"\s*,\s*(0|kinds_of\((.*?)\))\s*,\s*((?:"[^"]*"\s*)+)\}', re.S)
KIND = re.compile(r"FaultOp::(\w+)")
WRAPPER = re.compile(r"^inline\s+[^(]*?\b(\w+)\(", re.M)
USE = re.compile(r"\bsys::(\w+)\(\s*([^,)]*)")
RELAY = re.compile(r"^[A-Za-z][^;{]*?\b(\w+)\(\s*FaultOp\s+(\w+)", re.M)


def line_of(text: str, at: int) -> int:
    return text.count("\n", 0, at) + 1


def without_comments(text: str) -> str:
    # Kept line for line, so that offsets still give the line.
    return re.sub(r"//[^\n]*", lambda m: " " * len(m.group(0)), text)


def bodies(text: str, pattern: re.Pattern):
    """(name, start offset, text) of each function whose header pattern
    finds at a line's start, up to its closing brace at column 0."""
    found = []
    for m in pattern.finditer(text):
        end = text.find("\n}", m.start())
        found.append((m.group(1), m.start(), text[m.start():end + 2 if end >= 0 else len(text)]))
    return found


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
        text = without_comments((platform / rel).read_text())
        for name, start, body in bodies(text, WRAPPER):
            where = f"{rel}:{line_of(text, start)}: sys::{name}"
            calls = [m for m in CALL.finditer(body) if m.group(1) not in LIBRARY]
            if not calls:
                problems.append(f"{where} makes no system call")
                continue
            call = calls[0].group(1)
            wrapped[name] = call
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

    sources = []
    for path in sorted(platform.rglob("*")):
        rel = path.relative_to(platform).as_posix()
        if (path.suffix not in (".cpp", ".h") or "_windows" in path.name or
                path.name == "windows_handles.h" or rel in WRAPPERS or rel == TABLE):
            continue
        sources.append((rel, without_comments(path.read_text())))

    # Functions that pass their caller's kind on to a wrapper, wherever they
    # are called from, and the names of the parameters that carry it.
    relays = {}
    relay_parameters = set()
    for _, text in sources:
        for name, _, body in bodies(text, RELAY):
            parameter = RELAY.match(body).group(2)
            for use in USE.finditer(body):
                if use.group(1) in own_kind and use.group(2).strip() == parameter:
                    relays[name] = use.group(1)
                    relay_parameters.add(parameter)

    for rel, text in sources:
        for m in CALL.finditer(text):
            call = m.group(1)
            if call in LIBRARY or (call in rows and not rows[call]):
                continue
            where = f"{rel}:{line_of(text, m.start())}"
            if call in rows:
                problems.append(f"{where}: ::{call} is called directly: call its wrapper (sys::)")
            else:
                problems.append(f"{where}: ::{call} is a call the table of system calls does "
                                f"not list")
        for m in LIBRARY_FILES.finditer(text):
            problems.append(f"{rel}:{line_of(text, m.start())}: {m.group(1) or m.group(2)} "
                            f"reaches the file system past the seam: call a wrapper (sys::)")
        # A call of the table made without its "::" is just as direct.
        for m in re.finditer(rf"(?<![\w:.>~])({'|'.join(sorted(file_calls))})\s*\(", text):
            problems.append(f"{rel}:{line_of(text, m.start())}: {m.group(1)} is called directly: "
                            f"call its wrapper (sys::)")
        uses = [(use.start(), use.group(1), use.group(2).strip()) for use in USE.finditer(text)]
        for name, wrapper in relays.items():
            uses += [(m.start(), wrapper, m.group(1).strip())
                     for m in re.finditer(rf"(?<![\w:]){name}\(\s*([^,)]*)", text)
                     if not m.group(1).startswith("FaultOp ")]  # not its own header
        for at, wrapper, argument in uses:
            where = f"{rel}:{line_of(text, at)}"
            if wrapper not in wrapped:
                problems.append(f"{where}: sys::{wrapper} is no wrapper of {', '.join(WRAPPERS)}")
                continue
            if wrapper not in own_kind:
                continue
            kind = KIND.fullmatch(argument)
            if kind is None:
                if argument not in relay_parameters:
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
