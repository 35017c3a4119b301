#!/bin/sh
# Builds the fuzz program of the old RAR decoders into the folder given:
#   fuzz/rar_legacy/build.sh OUTDIR
#   OUTDIR/rar_legacy_fuzz -runs=1000000 fuzz/rar_legacy/corpus
set -e
out=${1:?usage: build.sh OUTDIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$out"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -fno-strict-aliasing -I"$root" \
  "$here/rar_legacy_fuzz.cpp" "$root"/archivers/rar_legacy/*.cpp \
  -o "$out/rar_legacy_fuzz"
