#!/bin/sh
# What each converter's step costs on its largest melody, counted rather than timed: the
# instructions, the first-level cache misses and the mispredicted branches of the step alone
# (callgrind's cache and branch simulation of bench_in_process). The counts are the same from
# run to run, so they show a change of a few percent that a busy machine's timing hides.
#
#   bench/step_costs.sh [PROGRAM...]      (default: all nine)
#
# Builds bench_in_process in build-bench/ (Release), as bench/run.sh does. See bench/README.md.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
programs=${*:-cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e phskeys_a phskeys_b phskeys_c phskeys_d}

for tool in cmake valgrind python3; do
  command -v "$tool" >/dev/null || { echo "bench/step_costs.sh: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! { cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
  cmake --build "$build" -j2 --target bench_in_process; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
python3 "$repo/bench/make_jobs.py" "$work/jobs" >/dev/null

printf '%-11s %7s %12s %10s %10s %10s %14s\n' converter notes instructions "D1 read" "D1 write" mispredict "per note: instr"
for program in $programs; do
  # The largest melody the handset converts: the b handsets refuse more than 32767 notes.
  case $program in
    *_b) notes=32767 ;;
    *) notes=100000 ;;
  esac
  job=$work/jobs/$program/job_$notes.txt
  # The step: the pattern handsets' shared one, or the handset's own convert.
  case $program in
    cellkeys_[abcd]) step='std::optional<frame::ConversionFailure> cellular::convertByPattern*' ;;
    cellkeys_e) step='cellular::cellkeys_e::convert*' ;;
    *) step="phs::$program::convert*" ;;
  esac
  valgrind --tool=callgrind --cache-sim=yes --branch-sim=yes --toggle-collect="$step" \
    --callgrind-out-file="$work/out" "$build/bin/bench_in_process" "$program" "$job" 1 \
    >/dev/null 2>&1
  # totals: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw Bc Bcm Bi Bim
  awk -v p="$program" -v n="$notes" '/^totals:/ {
    printf "%-11s %7d %12d %10d %10d %10d %14.1f\n", p, n, $2, $6, $7, $12 + $14, $2 / n }' \
    "$work/out"
done
