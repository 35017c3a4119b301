#!/usr/bin/env bash
# Builds the native fuzz program of the drivers' own parser (the ISH listing)
# into OUTDIR. Usage: fuzz/drivers/build.sh OUTDIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
FLAGS=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I"$ROOT")
clang++ "${FLAGS[@]}" -o "$OUT/ish_listing_fuzz" "$ROOT/fuzz/drivers/ish_listing_fuzz.cpp" "$ROOT/drivers/ish_listing.cpp"
