#!/bin/sh
# Builds the converters and runs each on its example in examples/: the melody of the job, then
# the answer the converter writes into the exchange file, shown as UTF-8.
set -eu
cd "$(dirname "$0")/.."
programs=$(ls examples)
# The same folder and options as tools/check.sh, so that neither rebuilds what the other built.
options="-DWERROR=ON -DBUILD_TESTING=ON"
echo "Building the converters in build/ (the first time takes about half a minute)"
cmake -S . -B build $options >/dev/null
cmake --build build -j2 --target examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in $programs; do
  folder=$work/$program
  mkdir "$folder"
  cp "examples/$program/phone.ini" "$folder/phone.ini"
  LC_ALL=C sed "s|@DIR@|$folder|" "examples/$program/job.txt" >"$folder/job.txt"
  echo
  echo "== $program, on examples/$program/job.txt"
  build/bin/show_job "$folder/job.txt"
  build/bin/"$program" "$folder/job.txt"
  echo "Answer, as the exchange file holds it:"
  build/bin/show_answer "$folder/job.txt" | sed 's/^/  /'
done
