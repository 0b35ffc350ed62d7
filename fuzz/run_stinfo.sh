#!/usr/bin/env bash
# Builds the inspector's fuzzer (clang, "fuzz" preset), makes its seeds
# (the street file fuzzer's seeds, the bundled sample and the three files
# the translator writes from it), replays the kept regression inputs, then
# fuzzes for a while.
#
#   fuzz/run_stinfo.sh [SECONDS] [JOBS]     defaults: 60 seconds, 1 job
#
# A crashing input is written to build/fuzz/artifacts/stinfo-*; keep it in
# fuzz/regressions/ once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}

bash tools/configure-preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target stinfo_fuzzer make_fuzz_seeds v2to3 >/dev/null
fuzzer=$PWD/build/fuzz/fuzz/stinfo_fuzzer
work=$PWD/build/fuzz/stinfo-work
rm -rf "$work/seeds"
mkdir -p "$work/seeds" "$work/corpus" build/fuzz/artifacts
build/fuzz/fuzz/make_fuzz_seeds "$work/seeds"
cp examples/springfield.st "$work/seeds/springfield.st"
(cd "$work/seeds" && printf 'springfield\nset\n' | "$OLDPWD/build/fuzz/v2to3" >/dev/null)

regressions=(fuzz/regressions/*)
if [ -e "${regressions[0]}" ]; then
  "$fuzzer" -runs=1 "${regressions[@]/#/$PWD/}" 2>&1 | tail -n 1
fi

# Inputs up to 8 KiB: every part of a file with a few hundred records,
# at a speed that lets the mutations reach them; the large seeds are cut.
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
      -artifact_prefix="$PWD/build/fuzz/artifacts/stinfo-" -print_final_stats=1)
if [ "$jobs" -gt 1 ]; then
  args+=(-jobs="$jobs" -workers="$jobs")
fi
"$fuzzer" "${args[@]}" "$work/corpus" "$work/seeds" 2>&1 | tail -n 12
