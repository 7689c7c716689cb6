#!/bin/sh
# Builds the converters and runs each on its example in examples/, printing the answers.
set -eu
cd "$(dirname "$0")/.."
programs=$(ls examples)
cmake -S . -B build >/dev/null
cmake --build build -j2 --target show_answer $programs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for program in $programs; do
  folder=examples/$program
  cp "$folder/phone.ini" "$work/phone.ini"
  LC_ALL=C sed "s|@DIR@|$work|" "$folder/job.txt" >"$work/job.txt"
  build/bin/"$program" "$work/job.txt"
  echo "== $program"
  build/bin/show_answer "$work/job.txt"
done
