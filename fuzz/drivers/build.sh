#!/usr/bin/env bash
# Builds the native fuzz programs of the drivers' own parsers into OUTDIR: the
# ISH listing; the member lists and console command lines (quoting, the list
# of unace.dll's selection, the folder wildcards yz1.dll does not take); and a
# console tool's report read from its capture file with its line ends.
# Usage: fuzz/drivers/build.sh OUTDIR
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
FLAGS=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I"$ROOT")
clang++ "${FLAGS[@]}" -o "$OUT/ish_listing_fuzz" "$ROOT/fuzz/drivers/ish_listing_fuzz.cpp" "$ROOT/drivers/ish_listing.cpp"

. "$ROOT/fuzz/shim/build_common.sh"
fuzz_build member_list_fuzz "$ROOT/fuzz/drivers/member_list_fuzz.cpp" "$ROOT/drivers/console_arguments.cpp" \
  "$ROOT/drivers/member_lists.cpp" "$ROOT/common/path_utils.cpp" "$ROOT/common/text.cpp" "$ROOT/common/outside_names.cpp"
fuzz_build capture_text_fuzz "$ROOT/fuzz/drivers/capture_text_fuzz.cpp" "$ROOT/drivers/capture_text.cpp" \
  "$ROOT/common/path_utils.cpp" "$ROOT/common/text.cpp" "$ROOT/common/outside_names.cpp"
