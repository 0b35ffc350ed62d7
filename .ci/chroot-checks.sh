#!/usr/bin/env bash
# Builds and tests the checked-out commit in a Debian chroot per suite, the
# way a user of that release would (.ci/chroot-inside.sh, run in the chroot).
#
#   .ci/chroot-checks.sh [--advisory SUITE]... SUITE...   runs each suite
#   .ci/chroot-checks.sh --prepare SUITE...               only makes or
#                                                         refreshes the chroots
#
# A SUITE named fresh-CODENAME (fresh-bookworm) is that release as a fresh
# machine: only CMake, g++, Ninja and GoogleTest, made for the run, where
# the README's two commands must install the rest and pass.
#
# With $V2TO3_CI_DEADLINE (seconds since the epoch, by which the whole CI
# run must end) a suite is not started when less than
# $V2TO3_CHROOT_NEEDS_SECONDS (default 900: a suite made afresh on 2 cores
# takes about 5 minutes) remain; it is reported as not run, and fails
# nothing, so a slow machine's CI ends in time and says what it left out.
# A suite named with --advisory is run and reported like the others, but its
# failure does not fail this script. The chroots are cached in
# $V2TO3_CHROOT_CACHE (default /var/tmp/v2to3-chroots), a folder a suite,
# made with mmdebstrap --variant=apt from the mirror apt uses here, with the
# packages of tools/install-packages build tests in them. A chroot whose
# package lists are older than $V2TO3_CHROOT_MAX_AGE_DAYS days (default 7)
# is brought up to date (apt-get update, dist-upgrade) before it is used; one
# never finished is made afresh. Each run builds in a fresh clone of the
# commit at /build/src in the chroot, removed afterwards; the chroot gets
# its own /proc, /dev/pts, /dev/shm and /tmp, unmounted on every exit.
# Needs root (mmdebstrap, chroot, mount). $V2TO3_CHROOT_JOBS (default: the
# cores) is the build's and the tests' parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${V2TO3_CHROOT_CACHE:-/var/tmp/v2to3-chroots}
max_age_days=${V2TO3_CHROOT_MAX_AGE_DAYS:-7}
jobs=${V2TO3_CHROOT_JOBS:-$(nproc)}
# Touched when a chroot was made or refreshed to its end: its age is the age
# of the chroot's package lists.
stamp_name=.v2to3-chroot-ready

mirror() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '$1 == "URIs:" && $2 ~ /\/debian\/?$/ { print $2; exit }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# The mounts of the chroot being entered, undone in reverse order on every
# exit (see the traps below).
mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  mounted=()
}

# Whatever is still mounted in a chroot, left by a run that was killed.
release_mounts() {  # chroot folder
  local point
  while read -r point; do
    umount -l "$point" || true
  done < <(awk -v root="$1" 'index($2, root "/") == 1 { print $2 }' /proc/self/mounts | sort -r)
}

# Removes a tree inside the cache, never anything mounted in it.
remove_tree() {  # folder
  [ -e "$1" ] || return 0
  release_mounts "$1"
  rm -rf --one-file-system "$1"
}

mount_into() {  # chroot folder
  local root=$1
  release_mounts "$root"
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  mounted+=("$root/dev/shm")
  # As this machine's /tmp: set-user-ID programs run there (a test of the
  # export helper makes one).
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mounted+=("$root/tmp")
  # Terminals of its own (apt's log of dpkg runs in one); mmdebstrap made the
  # other device nodes.
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
  mounted+=("$root/dev/pts")
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mounted+=("$root/dev/ptmx")
}

# A command in a session of its own, waited for; an INT or TERM to this
# script ends that session's processes first (see the traps below).
group=""
in_group() {  # command...
  local status=0
  setsid "$@" &
  group=$!
  wait "$group" || status=$?
  group=""
  return "$status"
}
# shellcheck disable=SC2317  # called from the traps
stop_group() {
  [ -z "$group" ] && return 0
  kill -TERM -- "-$group" 2>/dev/null || true
  wait "$group" 2>/dev/null || true
}

# The chroot's commands start with a clean environment.
clean_env=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
  LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive V2TO3_CHROOT_JOBS="$jobs")
in_chroot() {  # chroot folder, command...
  local root=$1
  shift
  "${clean_env[@]}" chroot "$root" "$@"
}

# What tools/install-packages build tests lists, from this checkout.
install_packages() {  # chroot folder
  cp tools/install-packages "$1/tmp/install-packages"
  in_chroot "$1" bash /tmp/install-packages build tests
}

make_chroot() {  # suite, folder
  local suite=$1 root=$2 options=()
  # sid's Release files are valid only for days, older than a mirror's
  # snapshot may be.
  [ "$suite" = sid ] && options+=(--aptopt='Acquire::Check-Valid-Until "false"')
  remove_tree "$root.new"
  echo "chroot $suite: making it in $root with mmdebstrap from $(mirror)"
  mmdebstrap --quiet --variant=apt "${options[@]}" "$suite" "$root.new" "$(mirror)"
  mount_into "$root.new"
  install_packages "$root.new"
  unmount_all
  touch "$root.new/$stamp_name"
  remove_tree "$root"
  mv "$root.new" "$root"
}

# Lists that cannot be fetched leave the chroot as it was, used as it is
# (with a word); an upgrade that fails midway leaves it unfinished, to be
# made afresh by the next run.
refresh_chroot() {  # folder
  local root=$1
  echo "chroot $(basename "$root"): package lists older than $max_age_days days, updating them"
  mount_into "$root"
  if ! in_chroot "$root" apt-get update -qq; then
    echo "chroot $(basename "$root"): apt-get update failed; going on with the old lists" >&2
    unmount_all
    return 0
  fi
  rm "$root/$stamp_name"
  in_chroot "$root" apt-get dist-upgrade -y -qq >/dev/null
  install_packages "$root"
  unmount_all
  touch "$root/$stamp_name"
}

prepare() {  # suite
  local suite=$1 root=$cache/$1 started=$SECONDS
  if [ ! -f "$root/$stamp_name" ]; then
    make_chroot "$suite" "$root"
  elif [ -n "$(find "$root/$stamp_name" -mmin +$((max_age_days * 24 * 60)))" ]; then
    refresh_chroot "$root"
  else
    return 0
  fi
  echo "chroot $suite: ready in $((SECONDS - started)) s"
}

# The clone of a run under way, removed on every exit.
clone=""

# A fresh machine of the kind CI runs on: the suite with CMake, g++, Ninja
# and GoogleTest and nothing else, made anew for each run (and removed
# after), where the README's two commands must install what they need.
make_fresh_chroot() {  # suite, folder
  remove_tree "$2"
  echo "chroot fresh-$1: making it in $2 with mmdebstrap from $(mirror)"
  mmdebstrap --quiet --variant=apt --include=cmake,g++,ninja-build,googletest,libgtest-dev \
    "$1" "$2" "$(mirror)"
}

# Prepares and runs one suite, in a process of its own (errexit holds in it
# whatever the caller tests). A suite named fresh-SUITE is SUITE as a fresh
# machine, where the README's commands run instead of the suite's checks.
run_suite() {  # suite
  local suite=$1 root=$cache/$1 status=0 inside=()
  if [[ $suite == fresh-* ]]; then
    make_fresh_chroot "${suite#fresh-}" "$root"
    inside=(--fresh)
  else
    prepare "$suite"
  fi
  remove_tree "$root/build"
  mkdir -p "$root/build"
  clone=$root/build
  git clone -q --no-hardlinks --no-checkout . "$root/build/src"
  git -C "$root/build/src" fetch -q "$PWD" HEAD
  git -C "$root/build/src" checkout -q --detach FETCH_HEAD
  echo "== chroot $suite: commit $(git rev-parse --short HEAD)"
  mount_into "$root"
  in_group "${clean_env[@]}" chroot "$root" bash /build/src/.ci/chroot-inside.sh "${inside[@]}" ||
    status=$?
  unmount_all
  remove_tree "$root/build"
  clone=""
  [ ${#inside[@]} -eq 0 ] || remove_tree "$root"
  return "$status"
}

usage() {
  echo "usage: .ci/chroot-checks.sh [--advisory SUITE]... SUITE..." >&2
  echo "       .ci/chroot-checks.sh --prepare SUITE..." >&2
  exit 2
}

lock_suite() {  # suite: one run at a time on its chroot
  mkdir -p "$cache"
  exec {lock}>"$cache/$1.lock"
  flock "$lock"
}

[ "$(id -u)" = 0 ] || { echo "chroot-checks: needs root (mmdebstrap, chroot, mount)" >&2; exit 1; }
command -v mmdebstrap >/dev/null || { echo "mmdebstrap is missing (Debian: mmdebstrap)" >&2; exit 1; }
case ${1:-} in
  --suite | --prepare)
    mode=$1
    shift
    [ $# -gt 0 ] || usage
    trap 'unmount_all; remove_tree "$clone"' EXIT
    trap 'stop_group; exit 130' INT
    trap 'stop_group; exit 143' TERM
    for suite in "$@"; do
      lock_suite "$suite"
      if [ "$mode" = --suite ]; then
        run_suite "$suite"
      elif [[ $suite != fresh-* ]]; then  # a fresh machine is made for each run
        prepare "$suite"
      fi
    done
    exit
    ;;
esac

suites=()
advisory=" "
while [ $# -gt 0 ]; do
  case $1 in
    --advisory)
      [ $# -gt 1 ] || usage
      suites+=("$2")
      advisory+="$2 "
      shift
      ;;
    -*) usage ;;
    *) suites+=("$1") ;;
  esac
  shift
done
[ ${#suites[@]} -gt 0 ] || usage

trap 'stop_group; exit 130' INT
trap 'stop_group; exit 143' TERM
results=()
failed=0
for suite in "${suites[@]}"; do
  started=$SECONDS
  if [ -n "${V2TO3_CI_DEADLINE:-}" ]; then
    left=$((V2TO3_CI_DEADLINE - $(date +%s)))
    if [ "$left" -lt "${V2TO3_CHROOT_NEEDS_SECONDS:-900}" ]; then
      results+=("chroot $suite: NOT RUN: $((left / 60)) min of CI's time left, too few for it")
      continue
    fi
  fi
  if in_group bash .ci/chroot-checks.sh --suite "$suite"; then
    results+=("chroot $suite: passed in $((SECONDS - started)) s")
  elif [[ $advisory == *" $suite "* ]]; then
    results+=("chroot $suite: FAILED in $((SECONDS - started)) s (advisory: CI goes on)")
  else
    results+=("chroot $suite: FAILED in $((SECONDS - started)) s")
    failed=1
  fi
done
echo "== chroot runs"
printf '%s\n' "${results[@]}"
exit "$failed"
