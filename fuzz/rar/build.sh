#!/bin/sh
# Builds the RAR fuzz programs natively into the folder given (default: .):
#   fuzz/rar/build.sh /tmp/fuzz && /tmp/fuzz/rar_headers_fuzz fuzz/rar/corpus -runs=100000
# The header parser (with every decoder behind it) and the RAR 5 decoder on its own.
set -e
OUT=${1:-.}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$OUT"
FLAGS="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I$ROOT"
RAR="$ROOT/archivers/rar"
PORTABLE="$RAR/rar4_headers.cpp $RAR/rar5_headers.cpp $RAR/rar5_unpack.cpp $RAR/rar_blake2sp.cpp $RAR/rar_crc32.cpp
  $RAR/rar_crypto.cpp $RAR/rar_keys.cpp $RAR/rar_legacy_bridge.cpp $RAR/rar_member_reader.cpp $RAR/rar_volumes.cpp
  $ROOT/archivers/crypto/crypto_init.cpp"
LEGACY=$(ls "$ROOT"/archivers/rar_legacy/*.cpp)
clang++ $FLAGS -fno-strict-aliasing "$(dirname "$0")/rar_headers_fuzz.cpp" $PORTABLE $LEGACY -lgcrypt -o "$OUT/rar_headers_fuzz"
clang++ $FLAGS "$(dirname "$0")/rar5_unpack_fuzz.cpp" "$RAR/rar5_unpack.cpp" -o "$OUT/rar5_unpack_fuzz"
