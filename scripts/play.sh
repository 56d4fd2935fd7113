#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it, then opens the printed address in the
# player's browser when there is one (xdg-open). Extra arguments go to skycity.
# Usage: scripts/play.sh [--no-browser] [skycity options...]
set -euo pipefail
cd "$(dirname "$0")/.."
open_browser=1
args=()
for a in "$@"; do
  if [ "$a" = "--no-browser" ]; then open_browser=0; else args+=("$a"); fi
done
scripts/setup.sh release
# No desktop (a server, CI, a terminal over ssh): just the address, as before.
if [ "$open_browser" = 0 ] || ! command -v xdg-open >/dev/null 2>&1 || { [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/release/skycity "${args[@]}"
fi
# The game prints its address on the first line; that line still reaches the terminal.
build/release/skycity "${args[@]}" | {
  opened=0
  while IFS= read -r line; do
    printf '%s\n' "$line"
    if [ "$opened" = 0 ] && [[ "$line" =~ ^http://127\.0\.0\.1:[0-9]+/\?token=[0-9a-f]+$ ]]; then
      opened=1
      xdg-open "$line" >/dev/null 2>&1 || echo "could not open a browser; open the address above" >&2
    fi
  done
}
