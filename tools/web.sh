#!/bin/sh
# Builds the browser page (the converters as one WebAssembly module, with Debian's emscripten)
# into build-web/site/ and serves it on localhost.
#   tools/web.sh [PORT]       build, then serve on PORT (default 8000) until interrupted
#   tools/web.sh --build-only
set -eu
cd "$(dirname "$0")/.."
# emcc's JavaScript tools need Debian's node modules, which a node from elsewhere does not see.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S . -B build-web -DBUILD_TESTING=OFF -DWERROR=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j2 --target site
[ "${1:-}" = "--build-only" ] && exit 0
port=${1:-8000}
echo "The page: http://localhost:$port/ (or open build-web/site/index.html; Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
