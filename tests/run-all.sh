#!/usr/bin/env bash
# The README's test command: installs what the build, the tests and the
# browser tests lack (through tools/install-packages), then builds the
# release preset and runs every test, with JOBS jobs (default: every core).
# A build folder configured before with another generator than Ninja is
# started afresh (tools/configure-preset says so).
#
#   JOBS=N bash tests/run-all.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# The groups on one line of their own: the install script's test of a
# machine where they are all installed reads them from here.
groups=(build tests browser)
bash tools/install-packages "${groups[@]}"
jobs=${JOBS:-$(nproc)}
bash tools/configure-preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
