#!/usr/bin/env python3
"""Checks the architecture of src/ and prints every breach as FILE:LINE.

1. Each folder of src/ includes only itself and the folders below it:
   platform and text at the bottom (neither uses the other), then format,
   then run, then reader, then writers, then control and the inspector
   side by side. Files directly in src/ (the thin mains) may include any.
2. System headers appear only in src/platform/.
3. Every process-wide variable (g_name, defined at file scope) is named in
   a reset_* or clear_* function of its folder, so that the tests and the
   fuzzer, which run many conversions in one process, cannot miss it; a
   scratch buffer says "not reset:" and why on its line.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "text": 0, "format": 1, "run": 2, "reader": 3, "writers": 4,
        "control": 5, "inspector": 5}
SYSTEM = re.compile(r'#\s*include\s*<(unistd\.h|fcntl\.h|sys/[^>]+|signal\.h|csignal|'
                    r'dirent\.h|poll\.h|termios\.h|pthread\.h)>')
LOCAL = re.compile(r'#\s*include\s*"([^/"]+)/[^"]+"')
DEFINITION = re.compile(r'^(?!extern\b)(?:static\s+)?[A-Za-z_][\w:<>*& ]*?\*?\s*\b(g_\w+)\b'
                        r'\s*(?:\[[^\]]*\]\s*)*(?:=|;|\{)')
RESET = re.compile(r'^void\s+(reset_\w+|clear_\w+)\s*\(\)\s*\{')


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    defined = {}   # folder -> [(file, line, name)]
    resets = {}    # folder -> text of its reset functions
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(src)
        folder = rel.parts[0] if len(rel.parts) > 1 else None
        if folder is not None and folder not in RANK:
            problems.append(f"{path}:1: folder '{folder}' has no place in the layering")
            continue
        lines = path.read_text().splitlines()
        body = None
        for number, line in enumerate(lines, 1):
            if folder is not None:
                m = LOCAL.search(line)
                if m and m.group(1) != folder:
                    used = m.group(1)
                    if used not in RANK or RANK[used] >= RANK[folder]:
                        problems.append(f"{path}:{number}: {folder}/ may not include {used}/")
                if SYSTEM.search(line) and folder != "platform":
                    problems.append(f"{path}:{number}: system header outside src/platform/")
                if path.suffix == ".cpp":
                    d = DEFINITION.match(line)
                    if d and "not reset:" not in line:
                        defined.setdefault(folder, []).append((path, number, d.group(1)))
                    if RESET.match(line):
                        body = []
                    elif body is not None:
                        if line.startswith("}"):
                            resets[folder] = resets.get(folder, "") + "\n".join(body)
                            body = None
                        else:
                            body.append(line)
            elif SYSTEM.search(line):
                problems.append(f"{path}:{number}: system header outside src/platform/")
    for folder, names in defined.items():
        text = resets.get(folder, "")
        for path, number, name in names:
            if not re.search(rf"\b{name}\b", text):
                problems.append(f"{path}:{number}: {name} is not reset by a reset_ or clear_ "
                                f"function of {folder}/")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
