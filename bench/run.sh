#!/bin/sh
# Measures the nine converters against the baseline (bench/baseline.c) on melodies of 10, 1000
# and 100000 notes and on each converter's largest melody, and prints one table: child CPU
# time and its ratio to the baseline's, peak memory, the answer's size, whether the run
# succeeded, and the Windows build under Wine. See bench/README.md.
#
#   bench/run.sh [--quick] [--instructions] [--in-process]
#
#   --quick          5 runs instead of 11, no Wine column
#   --instructions   instruction counts under callgrind as well
#   --in-process     each converter's own work on its largest job as well, timed inside one
#                    process (bench_in_process), apart from starting and the file system
#   RUNS=N           runs of each program on each job (default 11, 5 with --quick)
#   NO_WINE=1        no Wine column
#   JOBS=DIR         the folder that takes the jobs while they run (default: /dev/shm, a RAM
#                    file system)
#   CMAKE_ARGS=...   more options for both builds (such as a link option of the converters)
#
# Builds in build-bench/ (Release) and, for the Wine column, build-bench-win/; writes the
# results to build-bench/bench-results.csv and .json. Installs the tools it needs when they are
# missing (Debian, as root or through sudo).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
build_win=$repo/build-bench-win
programs="cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e phskeys_a phskeys_b phskeys_c phskeys_d"
tools="bench_baseline bench_child_usage bench_in_process"

QUICK=0
INSTRUCTIONS=0
IN_PROCESS=0
for option in "$@"; do
  case $option in
    --quick) QUICK=1 ;;
    --instructions) INSTRUCTIONS=1 ;;
    --in-process) IN_PROCESS=1 ;;
    *) echo "usage: bench/run.sh [--quick] [--instructions] [--in-process]" >&2; exit 2 ;;
  esac
done
if [ "$QUICK" = 1 ]; then
  RUNS=${RUNS:-5}
  NO_WINE=1
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  missing=""
  command -v cmake >/dev/null || missing="$missing cmake"
  command -v cc >/dev/null || missing="$missing gcc"
  command -v c++ >/dev/null || missing="$missing g++"
  # The starter of the timed runs is linked statically.
  [ -f /usr/lib/x86_64-linux-gnu/libc.a ] || [ -f /usr/lib/libc.a ] ||
    missing="$missing libc6-dev"
  command -v python3 >/dev/null || missing="$missing python3"
  if [ "$INSTRUCTIONS" = 1 ]; then command -v valgrind >/dev/null || missing="$missing valgrind"; fi
  if [ -n "$missing" ]; then
    echo "installing:$missing" >&2
    as_root apt-get update >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      $missing >&2
  fi
}

# The Windows column needs the cross compiler and Wine.
windows_ready() {
  [ "${NO_WINE:-0}" = 0 ] &&
    command -v i686-w64-mingw32-gcc-posix >/dev/null &&
    command -v i686-w64-mingw32-g++-posix >/dev/null &&
    command -v wine >/dev/null
}

# Builds quietly; shows the compiler's output when the build fails.
build_quietly() {
  log=$1/bench-build.log
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

install_missing

# -Werror stays off: GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string.
echo "building in $build" >&2
mkdir -p "$build"
build_quietly "$build" cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DWERROR=OFF ${CMAKE_ARGS:-}
build_quietly "$build" cmake --build "$build" -j2 --target $tools $programs

wine_bin=""
if windows_ready; then
  echo "building in $build_win" >&2
  mkdir -p "$build_win"
  if build_quietly "$build_win" cmake -S "$repo" -B "$build_win" -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    ${CMAKE_ARGS:-} &&
    build_quietly "$build_win" cmake --build "$build_win" -j2 --target bench_baseline $programs; then
    wine_bin=$build_win/bin
  else
    echo "the Windows build failed: no Wine column" >&2
  fi
fi

# On a disk, writing the answer (flushed before it replaces the exchange file) takes from 1 to
# 20 ms as the disk is busy; on a RAM file system the times are the programs' own work.
if [ -z "${JOBS:-}" ]; then
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then JOBS=/dev/shm; else JOBS=$build; fi
fi
jobs=$(cd "$JOBS" && pwd)/keypress-bench-$(id -u)
rm -rf "$jobs"
trap 'rm -rf "$jobs"' EXIT
trap 'exit 1' INT TERM
python3 "$repo/bench/make_jobs.py" "$jobs" "Z:$(echo "$jobs" | tr / '\\')"

RUNS=${RUNS:-11} INSTRUCTIONS=$INSTRUCTIONS WINE_BIN=$wine_bin \
  python3 "$repo/bench/measure.py" "$build/bin" "$jobs" "$build" $programs

if [ "$IN_PROCESS" = 1 ]; then
  echo
  echo "in one process: reading the job's items and the phone file, and converting, best of 200 runs (and the first)"
  for program in $programs; do
    # The largest job the converter accepts: its own limit where it has one.
    job=$jobs/$program/job_32767.txt
    [ -f "$job" ] || job=$jobs/$program/job_100000.txt
    "$build/bin/bench_in_process" "$program" "$job"
  done
fi
