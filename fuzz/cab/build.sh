#!/usr/bin/env bash
# The cabinet reader natively: headers, folders, file records, data blocks
# with their checksums, MSZIP (zlib) and LZX; and the LZX decoder on raw frames.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
. "$ROOT/fuzz/shim/build_common.sh"
C=$ROOT/archivers/cab
K=$ROOT/archivers/common
CAB=("$C/cab_archive.cpp" "$K/binary_file.cpp" "$C/cab_folder_reader.cpp" "$C/cab_lzx_decoder.cpp"
     "$C/cab_huffman.cpp" "$C/cab_checksum.cpp" "$C/cab_lzx_tables.cpp" "$C/cab_member_stream.cpp"
     "$K/kit_text.cpp" "$K/safe_path.cpp" "$K/member_name.cpp")
fuzz_build cab_fuzz "$ROOT/fuzz/cab/cab_fuzz.cpp" "${CAB[@]}" -lz
fuzz_build lzx_fuzz "$ROOT/fuzz/cab/lzx_fuzz.cpp" "$C/cab_lzx_decoder.cpp" "$C/cab_huffman.cpp" "$C/cab_lzx_tables.cpp"
