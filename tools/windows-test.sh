#!/bin/sh
# Builds every program for 32-bit Windows with MinGW-w64 and runs the whole test suite under
# Wine, with the Japanese ANSI code page (932). Installs what it needs when it is missing
# (Debian; as root or through sudo).
#
#   tools/windows-test.sh [BUILD_FOLDER]      (default: build-win in the repository)
#
# JOBS sets the parallel build and test jobs (default 2). The Wine prefix lives in the build
# folder unless WINEPREFIX is set.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(mkdir -p "${1:-$repo/build-win}" && cd "${1:-$repo/build-win}" && pwd)
jobs=${JOBS:-2}

. "$repo/tools/windows-env.sh"
install_windows_tools

cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-i686.cmake" -DWERROR=ON
cmake --build "$build" -j "$jobs"
start_wine "$build/wine-prefix"
cd "$build"
ctest --output-on-failure -j "$jobs"
