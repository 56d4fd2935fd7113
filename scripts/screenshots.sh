#!/usr/bin/env bash
# Builds the game and remakes the README's pictures (docs/screenshot*.png) from a browser run.
# The test command never writes them; run this on purpose after a change to the look.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release --with-browser
node tests/e2e/screenshots.mjs build/release/skycity
