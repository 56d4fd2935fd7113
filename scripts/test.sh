#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the include order, the unit
# suites, the data check of the shipped tables, the browser build and the browser end-to-end tests
# (against the game process and against the browser build on its own).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release --with-browser

echo "== include order"
scripts/check-includes.py

echo "== unit tests"
ctest --test-dir build/release --output-on-failure -j "$(nproc)"

echo "== data check"
build/release/skycity --check-data
node data/tools/extract_pictures.mjs --check

echo "== browser build"
scripts/build-web.sh

echo "== browser tests"
node tests/e2e/run.mjs build/release/skycity
node tests/e2e/new_player.mjs build/release/skycity
node tests/e2e/furnaces.mjs build/release/skycity
node tests/e2e/tutorial.mjs build/release/skycity
node tests/e2e/layout.mjs build/release/skycity
node tests/e2e/sound.mjs build/release/skycity
node tests/e2e/backups.mjs build/release/skycity
node tests/e2e/web_offline.mjs build/web
