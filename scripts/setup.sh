#!/usr/bin/env bash
# Installs what the game and its tests need on a Debian 12 machine, then configures and builds.
# Usage: scripts/setup.sh [debug|release] [--with-browser]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:-release}
want_browser=0
for a in "$@"; do [ "$a" = "--with-browser" ] && want_browser=1; done

pkgs=(build-essential cmake pkg-config libsqlite3-dev libboost-dev nlohmann-json3-dev rapidjson-dev
      libspdlog-dev libfmt-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev)
if [ "$want_browser" = 1 ]; then
  # emscripten: the browser build (scripts/build-web.sh) that the browser tests also play; sqlite3
  # reads and changes the save files those tests export.
  pkgs+=(chromium fonts-noto-cjk emscripten sqlite3)
  # Node.js may come from elsewhere than Debian (with npm inside); only a missing command is installed.
  command -v node >/dev/null 2>&1 || pkgs+=(nodejs)
  command -v npm >/dev/null 2>&1 || pkgs+=(npm)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$want_browser" = 1 ]; then
  # Pinned by each folder's package-lock.json.
  [ -d tests/e2e/node_modules/playwright-core ] && [ -d tests/e2e/node_modules/axe-core ] ||
    (cd tests/e2e && npm ci --no-audit --no-fund --silent)
  [ -d data/tools/node_modules/@iconify-json/game-icons ] ||
    (cd data/tools && npm ci --no-audit --no-fund --silent)
fi
if [ "$want_browser" = 1 ] && { [ ! -d src/wasm/node_modules/@sqlite.org/sqlite-wasm ] || [ ! -x src/wasm/node_modules/.bin/esbuild ]; }; then
  (cd src/wasm && npm ci --no-audit --no-fund --silent)
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
