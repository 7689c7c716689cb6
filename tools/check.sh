#!/bin/sh
# Builds everything and runs every test: unit tests and end-to-end cases.
#   tools/check.sh              the normal build, in build/
#   tools/check.sh --sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize/
set -eu
cd "$(dirname "$0")/.."
folder=build
# The same folder and options as tools/examples.sh, so that neither rebuilds what the other built.
options="-DWERROR=ON -DBUILD_TESTING=ON"
if [ "${1:-}" = "--sanitize" ]; then
  folder=build-sanitize
  options="$options -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"
fi
echo "Building everything in $folder/ (the first time takes a few minutes)"
cmake -S . -B "$folder" $options >/dev/null
cmake --build "$folder" -j2
echo "Running the tests"
ctest --test-dir "$folder" --output-on-failure --progress -j2
