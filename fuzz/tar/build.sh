#!/usr/bin/env bash
# The tar reader natively: ustar and GNU headers, GNU long names, pax records,
# gzip members (zlib), the listing into member records and the full check;
# and the pax record parser on its own.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
. "$ROOT/fuzz/shim/build_common.sh"
T=$ROOT/archivers/tar
K=$ROOT/archivers/common
fuzz_build tar_fuzz "$ROOT/fuzz/tar/tar_fuzz.cpp" "$K/binary_file.cpp" "$T/tar_input.cpp" "$T/tar_reader.cpp" "$T/tar_header.cpp" \
  "$T/tar_listing.cpp" "$K/dos_time.cpp" "$K/kit_text.cpp" "$K/find_handles.cpp" "$K/member_match.cpp" \
  "$K/member_name.cpp" -lz
fuzz_build pax_fuzz "$ROOT/fuzz/tar/pax_fuzz.cpp" "$T/tar_header.cpp" "$K/kit_text.cpp" "$K/member_name.cpp"
