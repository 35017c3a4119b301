#!/usr/bin/env bash
# Builds the ARJ fuzz programs into OUTDIR (native clang, libFuzzer, ASan, UBSan):
#   arj_archive_fuzz  the input is an archive: every header is read and every
#                     member decoded (garbled ones with a fixed password)
#   arj_decode_fuzz   the input is one compressed stream: byte 0 picks the method
#                     (0-4), bytes 1-3 the original size (to 1 MB), the rest is the data
set -euo pipefail
OUTDIR=${1:?usage: build.sh OUTDIR}
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
mkdir -p "$OUTDIR"
FLAGS="-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I$ROOT"
CODEC="$ROOT/archivers/lzh/lzh_bit_input.cpp $ROOT/archivers/lzh/lzh_decode_static.cpp
  $ROOT/archivers/lzh/lzh_huffman_decode.cpp $ROOT/archivers/lzh/lzh_output_window.cpp
  $ROOT/archivers/lzh/lzh_crc.cpp
  $ROOT/archivers/arj/arj_header.cpp $ROOT/archivers/arj/arj_decode.cpp $ROOT/archivers/arj/arj_decode_fastest.cpp"
clang++ $FLAGS "$HERE/arj_archive_fuzz.cpp" $CODEC -lz -o "$OUTDIR/arj_archive_fuzz"
clang++ $FLAGS "$HERE/arj_decode_fuzz.cpp" $CODEC -lz -o "$OUTDIR/arj_decode_fuzz"
