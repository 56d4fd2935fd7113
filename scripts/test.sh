#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the include order, the unit
# suites, the data check of the shipped tables, the browser build and the browser end-to-end tests
# (against the game process and against the browser build on its own).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release --with-browser

echo "== include order"
scripts/check-includes.py

# A merge's conflict markers left in a file: a stylesheet or data file would still load, with
# the rules next to them silently dropped.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
   git grep -nE '^(<<<<<<<|>>>>>>>) ' -- ':!*.replay' ':!web/vendor'; then
  echo "conflict markers left in the files above" >&2
  exit 1
fi

echo "== unit tests"
ctest --test-dir build/release --output-on-failure -j "$(nproc)"

echo "== data check"
build/release/skycity --check-data
echo "== win-rate table of docs/economy.md (a few seconds; rerun data/tools/win_rates.py after a data change)"
python3 data/tools/win_rates.py --check
echo "== autoplay, one seed to lord level 15 (fails on a wall or a broken rule)"
build/release/skycity autoplay --seed 1 --until-level 15
node data/tools/extract_pictures.mjs --check

echo "== browser build"
scripts/build-web.sh

echo "== browser tests"
node tests/e2e/run.mjs build/release/skycity
node tests/e2e/new_player.mjs build/release/skycity
node tests/e2e/furnaces.mjs build/release/skycity
node tests/e2e/feed.mjs build/release/skycity
node tests/e2e/tutorial.mjs build/release/skycity
node tests/e2e/layout.mjs build/release/skycity
node tests/e2e/sound.mjs build/release/skycity
node tests/e2e/backups.mjs build/release/skycity
node tests/e2e/web_offline.mjs build/web
