#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to skycity.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/skycity "$@"
