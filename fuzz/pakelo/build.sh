#!/usr/bin/env bash
# Pakelo's own readers of outside bytes natively: Pakelo.cfg (with its repair),
# the history, key and toolbar files, the command-line tokeniser and verb
# options, the WM_COPYDATA text of a second start, and a plug-in's answers
# (the member records it writes, checked before extraction).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${1:?usage: build.sh OUTDIR}
mkdir -p "$OUT"
. "$ROOT/fuzz/shim/build_common.sh"
S=$ROOT/settings
COMMON=("$ROOT/common/text.cpp" "$ROOT/common/path_utils.cpp" "$ROOT/common/outside_names.cpp")
fuzz_build config_files_fuzz "$ROOT/fuzz/pakelo/config_files_fuzz.cpp" "$S/settings_file.cpp" "$S/settings_repair.cpp" \
  "$S/config_file_io.cpp" "$S/history_file.cpp" "$S/key_table.cpp" "$S/toolbar_layout.cpp" "${COMMON[@]}"
fuzz_build command_line_fuzz "$ROOT/fuzz/pakelo/command_line_fuzz.cpp" "$ROOT/app/command_line_parse.cpp" \
  "$ROOT/app/command_handover.cpp" "${COMMON[@]}"
fuzz_build plugin_answer_fuzz "$ROOT/fuzz/pakelo/plugin_answer_fuzz.cpp" "$ROOT/plugins/plugin_names.cpp" "${COMMON[@]}"
