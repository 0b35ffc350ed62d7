#!/usr/bin/env python3
"""tools/check_layers.py on small trees made here: which includes of the
system layer's parts and of the system's own headers, POSIX's and
Windows', it lets through and which it refuses.

    check_layers_test.py CHECK_LAYERS
"""
import pathlib
import subprocess
import sys
import tempfile

# (file, its include, the breach it reports or None)
CASES = [
    ("reader/a.cpp", "platform/publish/private_folder.h",
     "reader/ may not include platform/publish/"),
    ("control/a.cpp", "platform/process/child_process.h",
     "control/ may not include platform/process/"),
    ("run/a.cpp", "platform/common/console.h", None),
    ("text/a.cpp", "platform/common/error_words.h", "text/ may not include platform/"),
    ("inspector/publish/a.cpp", "platform/publish/private_folder.h", None),
    ("inspector/export/a.cpp", "platform/process/child_process.h", None),
    ("platform/common/a.cpp", "platform/publish/name_lock.h",
     "platform/common/ may not include platform/publish/"),
    ("platform/publish/a.cpp", "platform/process/helper_trust.h",
     "platform/publish/ may not include platform/process/"),
    ("platform/process/a.cpp", "platform/publish/private_folder.h", None),
    ("writers/a.cpp", "platform/binary_file.h", "include names no part of platform/"),
    ("platform/a.cpp", "platform/common/console.h", "the system layer's files live in its parts"),
    ("main.cpp", "platform/process/parent_process.h", None),
    # System headers, in angle brackets: only the system layer includes them.
    ("control/a.cpp", "<unistd.h>", "system header outside src/platform/"),
    ("reader/a_windows.cpp", "<windows.h>", "system header outside src/platform/"),
    ("inspector/load/a.cpp", "<io.h>", "system header outside src/platform/"),
    ("format/a.h", "<Windows.h>", "system header outside src/platform/"),
    ("main.cpp", "<direct.h>", "system header outside src/platform/"),
    ("platform/common/a_windows.cpp", "<windows.h>", None),
    ("platform/common/a_windows.cpp", "<io.h>", None),
    ("format/a.cpp", "<cstdio>", None),
    ("inspector/export/a.cpp", "inspector/export/process.h", None),
]


def run(check: str, file: str, include: str) -> tuple[int, str]:
    with tempfile.TemporaryDirectory() as scratch:
        src = pathlib.Path(scratch) / "src"
        path = src / file
        path.parent.mkdir(parents=True)
        quoted = include if include.startswith("<") else f'"{include}"'
        path.write_text(f"#include {quoted}\n")
        done = subprocess.run([sys.executable, check, str(src)], capture_output=True, text=True)
        return done.returncode, done.stdout


def main() -> int:
    check = sys.argv[1]
    failures = 0
    for file, include, breach in CASES:
        status, out = run(check, file, include)
        if breach is None and (status != 0 or out):
            print(f"FAIL: {file} including {include} refused:\n{out}")
            failures += 1
        elif breach is not None and (status == 0 or breach not in out):
            print(f"FAIL: {file} including {include}: expected '{breach}', got status "
                  f"{status}:\n{out}")
            failures += 1
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
