#!/usr/bin/env bash
# The LZH reader natively: member headers of levels 0, 1 and 2 with their
# extended headers, the archive walk (also behind a program), and every
# decoder of the codec with the CRC check.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
. "$ROOT/fuzz/shim/build_common.sh"
U=$ROOT/archivers/unlha32
K=$ROOT/archivers/common
fuzz_build lzh_fuzz "$ROOT/fuzz/lzh/lzh_fuzz.cpp" "$ROOT/archivers/common/binary_file.cpp" "$U/lzh_archive.cpp" "$U/lzh_header.cpp" "$ROOT"/archivers/lzh/*.cpp \
  "$K/dos_time.cpp" "$K/kit_text.cpp"
