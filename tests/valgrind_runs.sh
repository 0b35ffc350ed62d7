#!/usr/bin/env bash
# A few whole runs of the release program under valgrind's memcheck: a
# complete conversion of the bundled sample, a refused file, a file error
# and an early end. Any memory error fails the run. Give it the release
# build linked against the shared C library (v2to3_dynamic): memcheck
# cannot follow the internals of a static one.
#
#   tests/valgrind_runs.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
sample=$(realpath "$(dirname "$0")/../examples/springfield.st")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

run() {  # expected status, typed lines
  local expected=$1 typed=$2 status=0
  printf '%b' "$typed" | valgrind -q --error-exitcode=99 --leak-check=full "$program" >/dev/null || status=$?
  if [ "$status" != "$expected" ]; then
    echo "valgrind run with input '$typed': status $status, expected $expected" >&2
    exit 1
  fi
}

cp "$sample" city.st
run 0 'city\nnew\n'                 # complete conversion
printf 'Not a street file' > bad.st
run 1 'bad\nout\n'                  # refused input
head -c 150 city.st > cut.st
run 1 'cut\nout\n'                  # fatal error 3
mkdir blocked.st2
run 1 'city\nblocked\n'             # fatal error 11
run 0 '\n'                          # empty name
echo "valgrind: 5 runs clean"
