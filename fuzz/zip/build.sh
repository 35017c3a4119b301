#!/usr/bin/env bash
# Builds the native fuzz programs of the ZIP library into OUTDIR: the reader
# (central directory, ZIP64 and Unicode records, local headers, the encryption
# headers and the inflate wrapper), the Deflate64 decoder, and the WinZip AES
# record and decryption.
# Usage: fuzz/zip/build.sh OUTDIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
FLAGS=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I"$ROOT")
clang++ "${FLAGS[@]}" -o "$OUT/inflate64_fuzz" "$ROOT/fuzz/zip/inflate64_fuzz.cpp" "$ROOT/archivers/zip/zip_inflate64.cpp"
clang++ "${FLAGS[@]}" -o "$OUT/aes_record_fuzz" "$ROOT/fuzz/zip/aes_record_fuzz.cpp" "$ROOT/archivers/zip/zip_aes.cpp" \
    "$ROOT/archivers/crypto/crypto_init.cpp" -lgcrypt

. "$ROOT/fuzz/shim/build_common.sh"
Z=$ROOT/archivers/zip
K=$ROOT/archivers/common
fuzz_build zip_fuzz "$ROOT/fuzz/zip/zip_fuzz.cpp" "$K/binary_file.cpp" "$Z/zip_directory.cpp" "$Z/zip_member_reader.cpp" \
  "$Z/zip_crypto.cpp" "$Z/zip_listing.cpp" "$Z/zip_inflate64.cpp" "$Z/zip_aes.cpp" "$ROOT/archivers/crypto/crypto_init.cpp" \
  "$K/find_handles.cpp" "$K/kit_text.cpp" "$K/member_match.cpp" "$K/member_name.cpp" -lz -lgcrypt
