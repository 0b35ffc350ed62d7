#!/usr/bin/env bash
# The inspector's part of CI, run by .ci/run after the release build: the
# Debian package (contents, the sample run through the packaged programs,
# lintian without an error tag), the Quick start in a fresh clone, stinfo
# under valgrind, stinfo built without GDAL and its tests there, and its
# fuzzer.
set -euo pipefail
# No "| grep -q": grep would stop reading at its match, and the writer,
# ended by SIGPIPE, would fail the pipeline under pipefail.
cd "$(dirname "$0")/.."

echo "== Debian package"
cpack --preset release >/dev/null
# The package of this version, not whatever other .deb lies there.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
arch=$(dpkg --print-architecture)
# Two packages: the programs, which pull in no GDAL, and v2to3-gdal, the
# export helper and the GDAL driver's plugin.
deb=build/release/v2to3_${version}_${arch}.deb
gdal_deb=build/release/v2to3-gdal_${version}_${arch}.deb
for package in "$deb" "$gdal_deb"; do
  [ -f "$package" ] || { echo "no package $package" >&2; exit 1; }
  dpkg-deb -c "$package"
done
if dpkg-deb -f "$deb" Depends | grep gdal >/dev/null; then
  echo "the package v2to3 depends on GDAL" >&2
  exit 1
fi
gdal_version=$(gdal-config --version | cut -d. -f1,2)
depends=$(dpkg-deb -f "$gdal_deb" Depends)
case "$depends" in
  *"v2to3 (= $version)"*"(>= $gdal_version)"*"(<< "*) ;;
  *) echo "v2to3-gdal does not depend on v2to3 $version and GDAL $gdal_version: $depends" >&2
     exit 1 ;;
esac
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked/root"
dpkg-deb -x "$gdal_deb" "$unpacked/root"
helper="$unpacked/root/usr/libexec/v2to3/stinfo-gdal-export"
[ -x "$helper" ] || { echo "the package has no export helper at /usr/libexec/v2to3" >&2; exit 1; }
# The translator's man page names the formats document where the package
# puts it.
page="$unpacked/root/usr/share/man/man1/v2to3.1.gz"
document=/usr/share/doc/v2to3/file-formats.md
if [ ! -f "$unpacked/root$document" ] || ! zgrep -qF ".IR $document ." "$page"; then
  echo "the packaged man page does not name $document, or the package lacks it" >&2
  exit 1
fi
mkdir "$unpacked/run"
cp examples/springfield.st "$unpacked/run/"
(
  cd "$unpacked/run"
  printf 'springfield\nspring3\n' | "$unpacked/root/usr/bin/v2to3" >/dev/null
  "$unpacked/root/usr/bin/stinfo" spring3
  "$unpacked/root/usr/bin/stinfo" --compare springfield.st spring3
  "$unpacked/root/usr/bin/stinfo" --svg spring3.svg spring3.st1
  # The packaged stinfo runs its export helper where the package puts it,
  # relative to itself, and the GeoPackage passes GDAL's validator.
  "$unpacked/root/usr/bin/stinfo" --export spring3.gpkg spring3
  ogrinfo -so spring3.gpkg segments | grep 'Feature Count: ' >/dev/null
  /usr/bin/python3 /usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py spring3.gpkg
)
# stinfo is wholly static: GDAL and every other library are the helper's.
for program in build/release/stinfo "$unpacked/root/usr/bin/stinfo"; do
  if ! file "$program" | grep 'statically linked' >/dev/null; then
    echo "$program is not linked statically" >&2
    exit 1
  fi
done
if ! ldd "$helper" | grep gdal >/dev/null; then
  echo "the packaged export helper does not link GDAL" >&2
  exit 1
fi
lintian_log=$(mktemp)
lintian "$deb" "$gdal_deb" >"$lintian_log" 2>&1 || true
cat "$lintian_log"
if grep -q '^E:' "$lintian_log"; then
  echo "lintian reports an error tag" >&2
  exit 1
fi

echo "== both packages installed: GDAL's own programs find the driver"
dpkg -i "$deb" "$gdal_deb" >/dev/null
plugin=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/gdalplugins/ogr_StreetFile.so
[ -f "$plugin" ] || { echo "the package put no plugin at $plugin" >&2; exit 1; }
mkdir "$unpacked/system"
cp examples/springfield.st "$unpacked/system/"
(
  cd "$unpacked/system"
  unset GDAL_DRIVER_PATH
  printf 'springfield\nspring3\n' | /usr/bin/v2to3 >/dev/null
  ogrinfo --formats | grep 'StreetFile -vector- (rw+)' >/dev/null
  ogrinfo -so springfield.st segments | grep 'Feature Count: 50' >/dev/null
  ogr2ogr -f GPKG spring3.gpkg spring3.st1
  ogr2ogr -f StreetFile back.st1 spring3.gpkg
  for m in 1 2 3; do cmp "spring3.st$m" "back.st$m"; done
)
dpkg -r v2to3-gdal v2to3 >/dev/null

echo "== the Quick start in a fresh clone, as a new user types it"
# What the last commit holds, with nothing on PATH but the system's: the
# tests run the README's other blocks on the working tree.
mkdir "$unpacked/home"
git clone --quiet --no-hardlinks . "$unpacked/clone"
(cd "$unpacked/clone" && env -i HOME="$unpacked/home" LC_ALL=C \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin bash examples/run-sample.sh >/dev/null)
[ -f "$unpacked/clone/build/sample/spring3.st1" ] || { echo "the Quick start made no set" >&2; exit 1; }
rm -rf "$unpacked/clone"

echo "== stinfo under valgrind (its build against the shared C library)"
for args in "examples/springfield.st" "--json examples/springfield.st" \
            "--svg $unpacked/map.svg --records examples/springfield.st" \
            "--export $unpacked/map.gpkg examples/springfield.st"; do
  # shellcheck disable=SC2086  # the arguments are split on purpose
  valgrind -q --error-exitcode=99 --leak-check=full build/release/stinfo_dynamic $args >/dev/null
done

echo "== stinfo built without GDAL"
cmake -S . -B build/nogdal -DCMAKE_BUILD_TYPE=Release -DV2TO3_WITH_GDAL=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/nogdal -j "$(nproc)" --target stinfo stinfo_tests >/dev/null
# stinfo's own tests in that build: its runs without the export, and none
# of the suites that need GDAL.
if ! ctest --test-dir build/nogdal -j "$(nproc)" -L stinfo --output-on-failure \
     >"$unpacked/nogdal-tests.log" 2>&1; then
  cat "$unpacked/nogdal-tests.log" >&2
  exit 1
fi
# The help wraps at 80 columns: its words are read with the breaks taken out.
build/nogdal/stinfo --help | tr -s ' \n' '  ' | grep 'needs a build with GDAL' >/dev/null
status=0
build/nogdal/stinfo --export "$unpacked/nogdal.gpkg" examples/springfield.st 2>"$unpacked/err" || status=$?
grep -q 'export needs a build of stinfo with GDAL' "$unpacked/err"
[ "$status" = 2 ] && [ ! -e "$unpacked/nogdal.gpkg" ]
# The name in that message is shown terminal-safe, as in every other: an
# escape byte in it reaches the terminal as the text \x1b.
status=0
build/nogdal/stinfo --export "$unpacked/"$'map\e[2J.gpkg' examples/springfield.st \
  2>"$unpacked/err" || status=$?
expected="stinfo: $unpacked/map\\x1b[2J.gpkg: export needs a build of stinfo with GDAL; this one has none"
if [ "$status" != 2 ] || [ "$(cat "$unpacked/err")" != "$expected" ]; then
  echo "the build without GDAL shows the output's name raw:" >&2
  od -c "$unpacked/err" | head >&2
  exit 1
fi
if ldd build/nogdal/stinfo | grep gdal >/dev/null; then
  echo "the build without GDAL links GDAL" >&2
  exit 1
fi

echo "== fuzzing the inspector"
bash fuzz/run_stinfo.sh 60
