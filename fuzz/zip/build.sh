#!/usr/bin/env bash
# Builds the native fuzz programs of the ZIP library's own decoders (the
# Deflate64 decoder and the WinZip AES record and decryption) into OUTDIR.
# Usage: fuzz/zip/build.sh OUTDIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
FLAGS=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I"$ROOT")
clang++ "${FLAGS[@]}" -o "$OUT/inflate64_fuzz" "$ROOT/fuzz/zip/inflate64_fuzz.cpp" "$ROOT/archivers/zip/zip_inflate64.cpp"
clang++ "${FLAGS[@]}" -o "$OUT/aes_record_fuzz" "$ROOT/fuzz/zip/aes_record_fuzz.cpp" "$ROOT/archivers/zip/zip_aes.cpp" \
    "$ROOT/archivers/crypto/crypto_init.cpp" -lgcrypt
