#!/usr/bin/env bash
# Builds the codec benchmark and the fuzz loop for Linux with the host compiler:
# the benchmark optimised, for quick measurements beside the native reference
# tools; the fuzz loop with the address and undefined-behaviour sanitizers.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../../.." && pwd)
OUT=${1:-$ROOT/build/native}
mkdir -p "$OUT"
CODEC=("$ROOT"/archivers/lzh/*.cpp)
FLAGS=(-std=c++17 -Wall -Wextra -Wno-unused-parameter -I"$ROOT")
g++ "${FLAGS[@]}" -O2 -o "$OUT/lzh_bench" "$ROOT/archivers/lzh/bench/lzh_bench.cpp" "${CODEC[@]}"
g++ "${FLAGS[@]}" -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=undefined \
    -o "$OUT/lzh_fuzz" "$ROOT/archivers/lzh/bench/lzh_fuzz.cpp" "${CODEC[@]}"
echo "$OUT/lzh_bench $OUT/lzh_fuzz"
