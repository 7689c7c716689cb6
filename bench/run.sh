#!/bin/sh
# Times whole runs of the nine converters and of the baseline on melodies of 10, 1000 and
# 100000 notes, and prints one table: time and ratio to the baseline, instructions, peak
# memory, bytes read from the phone definition file, and the Windows build under Wine.
#
#   bench/run.sh [--quick]
#
#   --quick   no instruction counts (they run every program under callgrind)
#   RUNS=N    timed runs per program and melody (default 30; under Wine a third of it)
#   NO_WINE=1 skip the Windows column
#   JOBS=DIR  the folder that takes the jobs while they run (default: /dev/shm, a RAM file system)
#
# Builds in build-bench/ (Release) and, for the Windows column, build-bench-win/. Installs the
# tools it needs when they are missing (Debian, as root or through sudo).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
build_win=$repo/build-bench-win
programs="cellkeys_a cellkeys_b cellkeys_c cellkeys_d cellkeys_e phskeys_a phskeys_b phskeys_c phskeys_d"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  missing=""
  command -v hyperfine >/dev/null || missing="$missing hyperfine"
  [ -x /usr/bin/time ] || missing="$missing time"
  command -v strace >/dev/null || missing="$missing strace"
  if [ "${QUICK:-0}" = 0 ]; then command -v valgrind >/dev/null || missing="$missing valgrind"; fi
  if [ -n "$missing" ]; then
    echo "installing:$missing" >&2
    as_root apt-get update >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      $missing >&2
  fi
}

# The Windows column needs the cross compiler, Wine and a Windows build of the converters.
windows_ready() {
  [ "${NO_WINE:-0}" = 0 ] &&
    ls "$repo"/build-win/bin/*.exe >/dev/null 2>&1 &&
    command -v i686-w64-mingw32-g++-posix >/dev/null &&
    command -v wine >/dev/null &&
    [ -f "$repo/cmake/mingw-i686.cmake" ]
}

QUICK=0
[ "${1:-}" = "--quick" ] && QUICK=1
install_missing

# Builds quietly; shows the compiler's output when the build fails.
build_quietly() {
  log=$1/bench-build.log
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

# -Werror stays off: GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string.
echo "building in $build" >&2
mkdir -p "$build"
build_quietly "$build" cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
build_quietly "$build" cmake --build "$build" -j2 --target bench_baseline $programs

wine_bin=""
if windows_ready; then
  echo "building in $build_win" >&2
  mkdir -p "$build_win"
  if build_quietly "$build_win" cmake -S "$repo" -B "$build_win" -DBUILD_TESTING=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release &&
    build_quietly "$build_win" cmake --build "$build_win" -j2 --target bench_baseline $programs; then
    wine_bin=$build_win/bin
  else
    echo "the Windows build failed: no Windows column" >&2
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
python3 "$repo/bench/make_jobs.py" "$jobs" "Z:$(echo "$jobs" | tr / '\\')"

QUICK=$QUICK RUNS=${RUNS:-30} WINE_BIN=$wine_bin \
  python3 "$repo/bench/measure.py" "$build/bin" "$jobs" $programs
