#!/usr/bin/env bash
# Run by .ci/chroot-checks.sh inside a Debian chroot, in a clone of the
# commit: what a user of that release does. tools/install-packages build
# tests, the release build, the tests labelled driver, export, stinfo and
# qgis, then the Debian packages made here and installed here with apt-get,
# this suite's ogrinfo finding the driver with no variable set, and the
# installed stinfo's export. With --fresh, on a chroot that holds only what a
# fresh machine has, the README's two commands instead. $V2TO3_CHROOT_JOBS
# is the build's and the tests' parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${V2TO3_CHROOT_JOBS:-$(nproc)}
labels='driver|export|stinfo|qgis'

run() {
  local started=$SECONDS
  # shellcheck disable=SC1091
  . /etc/os-release
  bash tools/install-packages build tests
  echo "-- $PRETTY_NAME: GDAL $(gdal-config --version), QGIS" \
    "$(dpkg-query -W -f='${Version}' python3-qgis), g++ $(g++ -dumpfullversion)," \
    "CLI11 $(dpkg-query -W -f='${Version}' libcli11-dev)"
  echo "-- release build"
  bash tools/configure-preset release >/dev/null
  cmake --build --preset release -j "$jobs"
  echo "-- tests labelled $labels ($((SECONDS - started)) s so far)"
  ctest --preset release -j "$jobs" -L "$labels"
  echo "-- Debian packages ($((SECONDS - started)) s so far)"
  check_packages
  echo "-- done in $((SECONDS - started)) s"
}

# The packages cpack makes here install here, depend on the package that
# holds this suite's GDAL library, and give ogrinfo the driver.
check_packages() {
  local log version arch deb gdal_deb library owner minor depends
  remove_packages
  log=$(mktemp)
  cpack --preset release >"$log" 2>&1 || { cat "$log"; return 1; }
  if grep -E 'no dependencies|dpkg-shlibdeps is not found' "$log"; then
    echo "cpack says a package has no found dependencies" >&2
    return 1
  fi
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
  arch=$(dpkg --print-architecture)
  deb=v2to3_${version}_${arch}.deb
  gdal_deb=v2to3-gdal_${version}_${arch}.deb
  library=$(readlink -f "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libgdal.so")
  owner=$(dpkg-query -S "$library" | cut -d: -f1)
  minor=$(gdal-config --version | cut -d. -f1,2)
  depends=$(dpkg-deb -f "build/release/$gdal_deb" Depends)
  echo "v2to3-gdal Depends: $depends"
  case "$depends" in
    *"$owner (>= $minor)"*"$owner (<< "*) ;;
    *)
      echo "v2to3-gdal does not depend on $owner $minor, the package of $library" >&2
      return 1
      ;;
  esac
  (cd build/release && apt-get install -y -qq "./$deb" "./$gdal_deb" >/dev/null)
  check_installed
  remove_packages
}

check_installed() {
  local scratch
  if ! ogrinfo --formats | grep -F StreetFile; then
    echo "ogrinfo --formats does not list StreetFile after the install" >&2
    return 1
  fi
  ogrinfo -ro -so -al examples/springfield.st | grep -E '^(Layer name|Feature Count)'
  # The installed stinfo through the installed helper: the export and only it.
  scratch=$(mktemp -d)
  cp examples/springfield.st "$scratch/"
  (cd "$scratch" && stinfo --export x.gpkg springfield.st)
  if [ "$(cd "$scratch" && echo *)" != "springfield.st x.gpkg" ]; then
    echo "stinfo --export x.gpkg left: $(cd "$scratch" && echo *)" >&2
    return 1
  fi
  rm -rf "$scratch"
}

remove_packages() {
  local installed
  mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' v2to3 v2to3-gdal 2>/dev/null |
    awk '$NF == "installed" { print $1 }')
  [ ${#installed[@]} -eq 0 ] || apt-get purge -y -qq "${installed[@]}" >/dev/null
}

# A fresh machine: the README's two commands, as typed first there.
fresh() {
  local started=$SECONDS
  echo "-- bash examples/run-sample.sh"
  JOBS=$jobs bash examples/run-sample.sh
  echo "-- bash tests/run-all.sh ($((SECONDS - started)) s so far)"
  JOBS=$jobs bash tests/run-all.sh
  echo "-- done in $((SECONDS - started)) s"
}

if [ "${1:-}" = --fresh ]; then
  fresh
else
  run
fi
