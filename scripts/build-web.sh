#!/usr/bin/env bash
# Builds the browser version: the game's core compiled to WebAssembly, with the client, the
# SQLite wasm that keeps the save, the app manifest and the offline cache, all in build/web/.
# That folder is self-contained: put it on any static web host (or open it from one on this
# machine) and the game runs in the page, with no game process behind it.
# Usage: scripts/build-web.sh        (needs what scripts/setup.sh installs)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=build/web
# The linker's node scripts look for their modules here on Debian.
export NODE_PATH=/usr/share/nodejs

[ -d src/wasm/node_modules/@sqlite.org/sqlite-wasm ] && [ -x src/wasm/node_modules/.bin/esbuild ] ||
  (cd src/wasm && npm ci --no-audit --no-fund --silent)

emcmake cmake -S src/wasm -B build/wasm -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/wasm -j "${JOBS:-8}"

rm -rf "$out"
mkdir -p "$out/core" "$out/vendor/sqlite"
cp -r web/. "$out/"
# The module's loader, minified too (its warnings are about the branches only node takes).
src/wasm/node_modules/.bin/esbuild build/wasm/skycity_core.mjs --minify --format=esm --log-level=error \
  --outfile="$out/core/skycity_core.mjs"
cp build/wasm/skycity_core.wasm "$out/core/"
sqlite=src/wasm/node_modules/@sqlite.org/sqlite-wasm/dist
# The SQLite module's script ships minified: it is the largest script of the download.
src/wasm/node_modules/.bin/esbuild "$sqlite/index.mjs" --minify --format=esm --log-level=warning \
  --outfile="$out/vendor/sqlite/index.mjs"
cp "$sqlite/sqlite3.wasm" "$out/vendor/sqlite/"
node scripts/web-manifest.mjs "$root/$out"
