#!/usr/bin/env bash
# The README's test command: installs what the build, the tests and the
# browser tests lack (through tools/install-packages), then builds the
# release preset with every core and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# The groups on one line of their own: the install script's test of a
# machine where they are all installed reads them from here.
groups=(build tests browser)
bash tools/install-packages "${groups[@]}"
jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
