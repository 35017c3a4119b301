#!/usr/bin/env bash
# The ZIP reader natively: central directory, ZIP64 and Unicode records, local
# headers, the traditional encryption header and the inflate wrapper.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
. "$ROOT/fuzz/shim/build_common.sh"
Z=$ROOT/archivers/zip
K=$ROOT/archivers/common
fuzz_build zip_fuzz "$ROOT/fuzz/zip/zip_fuzz.cpp" "$Z/zip_file.cpp" "$Z/zip_directory.cpp" "$Z/zip_member_reader.cpp" \
  "$Z/zip_crypto.cpp" "$Z/zip_listing.cpp" "$K/find_handles.cpp" "$K/kit_text.cpp" "$K/member_match.cpp" -lz
