#!/usr/bin/env bash
# The README's first command. Installs what the build lacks (through
# tools/install-packages), builds both programs and what cmake --install
# installs with them (the GDAL plugin, the export helper) with JOBS jobs
# (default: every core), converts the bundled sample in build/sample/ by
# typing the two names as a user would, and shows with stinfo what was
# written. The folder is kept: look at the files, or run stinfo on them
# yourself. A build folder configured before with another generator than
# Ninja is started afresh (tools/configure-preset says so).
#
#   JOBS=N bash examples/run-sample.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-packages build
bash tools/configure-preset release >/dev/null
cmake --build --preset release -j "${JOBS:-$(nproc)}" --target installed_files >/dev/null
folder=build/sample
rm -rf "$folder"
mkdir -p "$folder"
cp examples/springfield.st "$folder/"
cd "$folder"
status=0
printf 'springfield\nspring3\n' | ../release/v2to3 || status=$?
echo
echo "exit status: $status"
echo
echo "The sample and its conversion, kept in $folder/:"
ls -l
if [ "$status" = 0 ]; then
  echo
  echo "\$ build/release/stinfo $folder/spring3"
  ../release/stinfo spring3
fi
exit "$status"
