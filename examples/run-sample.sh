#!/usr/bin/env bash
# Builds the translator and converts the bundled sample in a scratch folder,
# typing the two names as a user would, then shows with stinfo what was
# written.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target v2to3 stinfo >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/springfield.st "$scratch/"
cd "$scratch"
status=0
printf 'springfield\nspring3\n' | "$OLDPWD/build/release/v2to3" || status=$?
echo
echo "exit status: $status"
ls -l "$scratch"
if [ "$status" = 0 ]; then
  echo
  "$OLDPWD/build/release/stinfo" spring3
fi
exit "$status"
