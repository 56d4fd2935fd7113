#!/usr/bin/env bash
# Builds the fuzzers with clang (the whole game instrumented) and runs each for a while (default
# 60 s) on a copy of its seed corpus: the table reader, then the save loader.
# Usage: scripts/fuzz.sh [seconds] [table_reader|save_loader]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
only=${2:-}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKYCITY_FUZZ=ON \
  -DSKYCITY_BUILD_APP=OFF -DSKYCITY_BUILD_BENCH=OFF >/dev/null
for fuzzer in table_reader save_loader; do
  [[ -n "$only" && "$only" != "$fuzzer" ]] && continue
  corpus=tests/fuzz/corpus
  [[ $fuzzer == save_loader ]] && corpus=tests/fuzz/save_corpus
  cmake --build build/fuzz -j "$(nproc)" --target "${fuzzer}_fuzz"
  work=$(mktemp -d)
  cp "$corpus"/* "$work"/
  echo "== $fuzzer for ${secs}s (new inputs in $work)"
  build/fuzz/tests/"${fuzzer}_fuzz" -max_total_time="$secs" -timeout=10 -rss_limit_mb=4096 "$work"
done
