#!/bin/sh
# Installs what is missing, builds the browser page and the converter programs, and runs the
# browser tests of web/tests/ in Debian's Chromium (playwright-core drives it; it never
# downloads a browser of its own).
set -eu
cd "$(dirname "$0")/.."

missing=""
command -v emcc >/dev/null || missing="$missing emscripten"
[ -x /usr/bin/chromium ] || missing="$missing chromium"
command -v node >/dev/null || missing="$missing nodejs"
command -v npm >/dev/null || missing="$missing npm"
command -v cmake >/dev/null || missing="$missing cmake"
command -v g++ >/dev/null || missing="$missing g++"
if [ -n "$missing" ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
fi

tools/web.sh --build-only
programs=$(ls examples)
cmake -S . -B build >/dev/null
cmake --build build -j2 --target $programs melodykeys

cd web/tests
npm ci --no-audit --no-fund --loglevel=error
node --test page.test.js
