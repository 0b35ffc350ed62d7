#!/usr/bin/env bash
# Builds the street file fuzzer (clang, "fuzz" preset), makes its seed
# corpus, replays the kept regression inputs, then fuzzes for a while.
#
#   fuzz/run.sh [SECONDS] [JOBS]     defaults: 60 seconds, 1 job
#
# Any crash, sanitizer report, leak or hang fails the run; the input that
# caused it is written to build/fuzz/artifacts/. Keep such an input in
# fuzz/regressions/ once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}

# The fuzz build preset builds the fuzzers and what their runs use, not
# every target: clang links no sanitizer runtime into a shared object, so
# an instrumented GDAL plugin cannot link (-Wl,--no-undefined), and nothing
# would load it. Here only this fuzzer and its seeds are built.
bash tools/configure-preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target street_file_fuzzer make_fuzz_seeds >/dev/null
fuzzer=$PWD/build/fuzz/fuzz/street_file_fuzzer
work=$PWD/build/fuzz/work
rm -rf "$work/seeds"
mkdir -p "$work/seeds" "$work/corpus" build/fuzz/artifacts
build/fuzz/fuzz/make_fuzz_seeds "$work/seeds"

regressions=(fuzz/regressions/*)
if [ -e "${regressions[0]}" ]; then
  "$fuzzer" -runs=1 "${regressions[@]/#/$PWD/}" 2>&1 | tail -n 1
fi

args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048
      -artifact_prefix="$PWD/build/fuzz/artifacts/" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
# The fuzzer moves into a scratch folder of its own before it reads the
# corpus, so the folders are given by absolute path.
"$fuzzer" "${args[@]}" "$work/corpus" "$work/seeds" 2>&1 | tail -n 12
