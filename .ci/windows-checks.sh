#!/usr/bin/env bash
# The Windows build, checked under Wine: v2to3.exe cross-built (preset
# windows), its unit tests, and conversions by it that must match the Linux
# build's byte for byte: the three new files, the status, and the dialogue,
# which is the Linux bytes with every LF written as CR LF. Then every fatal
# code from 2 to 16 (code 1, an input that opens for the look-up and not
# for the reading, is the unit tests'), Ctrl-C during the staging copy, a
# second run waiting for the folder, and the zip
# (build/windows/v2to3-VERSION-windows.zip).
#
#   bash .ci/windows-checks.sh [COUNT [SEED]]    (default 300 files, seed 31)
#
# Wine runs headless in a prefix of its own in a scratch folder, with one
# wineserver kept alive for the whole script (wineserver -p), and the
# seeded conversions run in one Wine session, from one batch file.
set -euo pipefail
# No "| grep -q": grep would stop reading at its match, and the writer,
# ended by SIGPIPE, would fail the pipeline under pipefail.
cd "$(dirname "$0")/.."
count=${1:-300}
seed=${2:-31}
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

fail() {
  echo "windows-checks: $*" >&2
  exit 1
}

for tool in x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix wine:"wine wine64" \
  wineserver:wine winepath:wine groff:groff-base unzip:unzip perl:perl-base; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "windows-checks: ${tool%%:*} is missing (Debian: ${tool#*:}; tools/install-packages windows)" >&2
    exit 1
  fi
done
[ -f /usr/src/googletest/googletest/CMakeLists.txt ] || {
  echo "windows-checks: no GoogleTest sources in /usr/src/googletest (Debian: googletest)" >&2
  exit 1
}

echo "== Windows build: cmake --preset windows && cmake --build --preset windows"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "== the Linux programs to compare with"
bash tools/configure-preset release >/dev/null
cmake --build --preset release -j "$jobs" --target v2to3 make_seeded_street_files \
  make_bench_street_file >/dev/null
linux_v2to3=$PWD/build/release/v2to3
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
zip=$PWD/build/windows/v2to3-$version-windows.zip

scratch=$(mktemp -d "${TMPDIR:-/tmp}/v2to3-windows-XXXXXX")
export WINEPREFIX=$scratch/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
echo "== a Wine prefix in $scratch"
mkdir "$WINEPREFIX"
wineserver -p
wine cmd /c exit >"$scratch/wine-start.log" 2>&1 || fail "Wine does not start: $(cat "$scratch/wine-start.log")"

# The Linux dialogue as Windows must write it: every LF as CR LF.
crlf() { perl -pe 's/\n/\r\n/g' "$1"; }

echo "== unit tests under Wine"
ctest --preset windows

echo "== the zip"
unzip -q "$zip" -d "$scratch/zip"
zipped=$scratch/zip/v2to3-$version-windows
for file in v2to3.exe v2to3.txt springfield.st file-formats.md LICENSE.txt; do
  [ -f "$zipped/$file" ] || fail "the zip lacks $file"
done
cmp -s "$zipped/springfield.st" examples/springfield.st || fail "the zip's sample is not examples/springfield.st"
grep -q "^V2TO3(1)" "$zipped/v2to3.txt" || fail "v2to3.txt is no rendered man page"
if grep -q "@V2TO3\|$(printf '\b')" "$zipped/v2to3.txt" || [ "$(tr -cd '\n' <"$zipped/v2to3.txt" | wc -c)" != \
  "$(grep -c $'\r$' "$zipped/v2to3.txt")" ]; then
  fail "v2to3.txt holds a template name or an overstrike, or a line not ended CR LF"
fi

# Both builds convert the same files in folders of their own: the seeded
# files (sNNN.st, typed sNNN twice), the sample, and outputs that cannot be
# created (a missing folder, an address or name file that is a folder).
echo "== $count seeded files, the sample and unwritable outputs, by both builds"
mkdir "$scratch/inputs"
build/release/make_seeded_street_files "$scratch/inputs" "$count" "$seed"
cp examples/springfield.st "$scratch/inputs/"
printf 'springfield\nspring3\n' >"$scratch/inputs/sample.in"
printf 'springfield\nnofolder/out8\n' >"$scratch/inputs/code8.in"
printf 'springfield\nout11\n' >"$scratch/inputs/code11.in"
printf 'springfield\nout14\n' >"$scratch/inputs/code14.in"
for side in linux windows; do
  cp -r "$scratch/inputs" "$scratch/$side"
  mkdir "$scratch/$side/out11.st2" "$scratch/$side/out14.st3"
done
runs=$(cd "$scratch/inputs" && ls ./*.in | sed 's|^\./||; s|\.in$||')

(cd "$scratch/linux" && for run in $runs; do
  status=0
  "$linux_v2to3" <"$run.in" >"$run.out" || status=$?
  echo "$run $status" >>status.txt
done)

exe=$(winepath -w "$zipped/v2to3.exe")
{
  echo "@echo off"
  for run in $runs; do
    echo "\"$exe\" < $run.in > $run.out"
    # The redirection first: "0>>" would name a handle.
    echo ">>status.txt echo $run %ERRORLEVEL%"
  done
} | perl -pe 's/\n/\r\n/' >"$scratch/windows/runs.bat"
start=$(date +%s)
(cd "$scratch/windows" && wine cmd /c runs.bat)
echo "$(echo "$runs" | wc -l) conversions under Wine in $(($(date +%s) - start)) s"
rm "$scratch/windows/runs.bat"

tr -d '\r' <"$scratch/windows/status.txt" | cmp -s - "$scratch/linux/status.txt" ||
  fail "the statuses differ: $(tr -d '\r' <"$scratch/windows/status.txt" | diff "$scratch/linux/status.txt" - | head)"
listing() { (cd "$1" && find . | sort); }
[ "$(listing "$scratch/linux")" = "$(listing "$scratch/windows")" ] ||
  fail "the folders hold different files: $(diff <(listing "$scratch/linux") <(listing "$scratch/windows") | head)"
(cd "$scratch/linux" && find . -type f ! -name '*.out' ! -name status.txt) | while read -r file; do
  cmp -s "$scratch/linux/$file" "$scratch/windows/$file" || fail "$file differs"
done
for run in $runs; do
  crlf "$scratch/linux/$run.out" | cmp -s - "$scratch/windows/$run.out" ||
    fail "the dialogue of $run differs from the Linux one with CR LF"
done
[ ! -e "$scratch/windows/v2to3.tmp" ] || fail "a staging file was left"
for code in 2 3 4 5 6 7 8 11 14; do
  grep -q "\*\*\* $code Read/Write Error on file: " "$scratch/windows/"*.out ||
    fail "no run gave fatal code $code"
done
echo "complete conversions: $(grep -l "Complete\." "$scratch/windows/"*.out | wc -l)"

# Write failures, as a full disk gives them: a file size limit, with
# SIGXFSZ ignored, so that a write past it fails (Wine reports a full
# disk). The dialogue goes through a pipe, which has no such limit. The
# three headers are 300 bytes each, below the smallest limit Wine starts
# under (1 KiB): codes 9, 12 and 16 come from a full disk below.
echo "== write failures under a file size limit"
size_limit_run() {  # side, input base, limit in KiB, expected code
  local folder=$scratch/limit-$4-$1 program=$linux_v2to3
  [ "$1" = windows ] && program="wine $zipped/v2to3.exe"
  mkdir -p "$folder"
  cp "$scratch/inputs/$2.st" "$folder/"
  (cd "$folder" && ulimit -f "$3" && trap '' XFSZ && exec $program) <"$scratch/inputs/$2.in" |
    cat >"$folder/$2.out"
}
for case in "s008 20 10" "s008 100 13" "s009 20 15"; do
  read -r base limit code <<<"$case"
  size_limit_run linux "$base" "$limit" "$code" || true
  size_limit_run windows "$base" "$limit" "$code" || true
  out=$scratch/limit-$code-windows/$base.out
  [[ "$(cat "$out")" == *"*** $code Read/Write Error on file: $base ***" ]] ||
    fail "no fatal code $code under a limit of $limit KiB: $(tail -c 80 "$out")"
  crlf "$scratch/limit-$code-linux/$base.out" | cmp -s - "$out" || fail "the dialogue of code $code differs"
  for file in "$base.st1" "$base.st2" "$base.st3" v2to3.tmp; do
    if [ -e "$scratch/limit-$code-linux/$file" ] || [ -e "$scratch/limit-$code-windows/$file" ]; then
      cmp -s "$scratch/limit-$code-linux/$file" "$scratch/limit-$code-windows/$file" ||
        fail "$file differs after code $code"
    fi
  done
done

# The header writes fail on a full disk: a tmpfs of one or two pages,
# mounted in a mount namespace of its own (root only, as the Linux tests'
# mounts), holds the new files, its last page taken or not by a filler.
echo "== header writes on a full disk"
# Wine's files are opened by its wineserver, so the one of the Windows run
# is started inside the namespace, and ended there.
full_disk_run() {  # side, pages, filler bytes, expected code
  local folder=$scratch/full-$4-$1 program=$linux_v2to3 end=true
  if [ "$1" = windows ]; then
    program="wine $zipped/v2to3.exe"
    end="wineserver -k"
    wineserver -k 2>/dev/null || true
  fi
  mkdir -p "$folder/full"
  cp "$scratch/inputs/s010.st" "$folder/"
  printf 's010\nfull/out\n' >"$folder/s010.in"
  unshare --mount bash -c "mount -t tmpfs -o size=$(($2 * 4))k tmpfs '$folder/full' &&
    head -c $3 /dev/zero >'$folder/full/filler' && cd '$folder' && $program <s010.in >s010.out;
    cp full/out.* . 2>/dev/null; $end"
}
if [ "$(id -u)" != 0 ] || ! unshare --mount true 2>/dev/null; then
  echo "skipped: a mount of a small file system needs root (codes 9, 12 and 16)"
else
  for case in "1 4096 9" "1 0 12" "2 0 16"; do
    read -r pages filler code <<<"$case"
    full_disk_run linux "$pages" "$filler" "$code"
    full_disk_run windows "$pages" "$filler" "$code"
    out=$scratch/full-$code-windows/s010.out
    [[ "$(cat "$out")" == *"*** $code Read/Write Error on file: full/out ***" ]] ||
      fail "no fatal code $code on a full disk: $(tail -c 80 "$out")"
    crlf "$scratch/full-$code-linux/s010.out" | cmp -s - "$out" || fail "the dialogue of code $code differs"
    for file in out.st1 out.st2 out.st3; do
      if [ -e "$scratch/full-$code-linux/$file" ] || [ -e "$scratch/full-$code-windows/$file" ]; then
        cmp -s "$scratch/full-$code-linux/$file" "$scratch/full-$code-windows/$file" ||
          fail "$file differs after code $code"
      fi
    done
  done
  wineserver -p
fi

# Ctrl-C: Wine makes SIGINT a CTRL_C_EVENT. The copy of a 1 GiB address
# area takes seconds, long enough to be interrupted on its way.
echo "== Ctrl-C during the staging copy, and a run waiting for the folder"
signal=$scratch/signal
mkdir "$signal"
build/release/make_bench_street_file "$signal/big.st" 4001 1501 $((1024 * 1024 * 1024))
printf 'big\nbig3\n' >"$signal/big.in"
cp examples/springfield.st "$signal/"
cp "$scratch/inputs/sample.in" "$signal/"
wait_for_text() {  # file, text: waits at most 60 s for the text in the file
  local tries=0
  until grep -q "$2" "$1" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 1200 ] || fail "no \"$2\" in $1: $(cat "$1")"
    sleep 0.05
  done
}
interrupted_run() {  # starts the big conversion; its pid in big_pid
  (cd "$signal" && exec wine "$zipped/v2to3.exe" <big.in >big.out) &
  big_pid=$!
  wait_for_text "$signal/big.out" "Creating a temporary file\.\.\."
}
expect_interrupted() {
  local status=0
  kill -INT "$big_pid"
  wait "$big_pid" || status=$?
  # STATUS_CONTROL_C_EXIT is 0xC000013A; a Unix parent sees its last byte.
  [ "$status" = $((0xC000013A & 0xFF)) ] || fail "Ctrl-C ended the run with status $status"
  [[ "$(cat "$signal/big.out")" == *$'\r\nCreating a temporary file...' ]] ||
    fail "the interrupted run printed more: $(tail -c 200 "$signal/big.out")"
  [ ! -e "$signal/big3.st1" ] || fail "the interrupted run wrote its segment file"
}
interrupted_run
expect_interrupted
[ -z "$(compgen -G "$signal/v2to3.tmp*")" ] || fail "Ctrl-C left the staging file: $(ls "$signal")"

interrupted_run
(cd "$signal" && exec wine "$zipped/v2to3.exe" <sample.in >sample.out) &
sample_pid=$!
wait_for_text "$signal/sample.out" "Waiting for another conversion in this folder to finish\.\.\."
expect_interrupted
wait "$sample_pid" || fail "the waiting run failed"
waiting=$'\r\nWaiting for another conversion in this folder to finish...'
creating=$'\r\nCreating a temporary file...'
alone=$(crlf "$scratch/linux/sample.out")
expected=${alone/"$creating"/"$waiting$creating"}
[ "$(cat "$signal/sample.out")" = "$expected" ] ||
  fail "the waiting run's dialogue is not the Linux one with the waiting line"
for file in spring3.st1 spring3.st2 spring3.st3; do
  cmp -s "$signal/$file" "$scratch/linux/$file" || fail "the waiting run's $file differs"
done
[ -z "$(compgen -G "$signal/v2to3.tmp*")" ] || fail "a staging file was left: $(ls "$signal")"

echo "== Windows checks passed; the zip: $zip"
