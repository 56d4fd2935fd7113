#!/usr/bin/env bash
# Builds the table reader's fuzzer with clang and runs it for a while (default 60 s) on a copy
# of the seed corpus. Usage: scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYCITY_FUZZ=ON \
  -DSKYCITY_BUILD_APP=OFF -DSKYCITY_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target table_reader_fuzz
work=$(mktemp -d)
cp tests/fuzz/corpus/* "$work"/
build/fuzz/tests/table_reader_fuzz -max_total_time="$secs" -timeout=5 "$work"
