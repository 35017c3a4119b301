#!/usr/bin/env bash
# Native fuzzing of the archive parsers and of Pakelo's readers of outside
# bytes, with AddressSanitizer and UndefinedBehaviorSanitizer (clang's
# libFuzzer). Not part of the tests: run it by hand or in a nightly job.
#
# Usage: scripts/fuzz.sh [executions per target] [folder | folder/program ...]
#   scripts/fuzz.sh                      every program, 1,000,000 executions each
#   scripts/fuzz.sh 200000 rar lzh/lzh_fuzz
# Environment:
#   PAKELO_FUZZ_RUNS     executions per program (default 1000000; the first argument wins)
#   PAKELO_FUZZ_WORKERS  worker processes per program (default 1). With more than
#                        one, libFuzzer's fork mode runs them on one shared corpus
#                        and counts the executions of all of them.
#   PAKELO_FUZZ_WORK     working folder (default build/fuzz): bin/, corpus/, crashes/, logs/
#
# Every fuzz/<folder>/build.sh named builds its *_fuzz programs into
# bin/<folder>/; the programs then run one after another, each from a working
# copy of its folder's seed corpus (fuzz/<folder>/corpus/, or the subfolder
# of it whose name is part of the program's name). A crash, a timeout or
# running out of memory stops that program, leaves the input in
# crashes/<program>/ and makes the script fail; once fixed, keep the input as
# a regression case in the tests. The figures of each program (executions,
# seconds, failing inputs) are printed and kept in summary.txt.
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${PAKELO_FUZZ_RUNS:-1000000}
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  RUNS=$1
  shift
fi
WORKERS=${PAKELO_FUZZ_WORKERS:-1}
WORK=${PAKELO_FUZZ_WORK:-$PAKELO_ROOT/build/fuzz}
[[ $WORKERS =~ ^[1-9][0-9]*$ ]] || { echo "PAKELO_FUZZ_WORKERS must be a number from 1" >&2; exit 2; }
command -v clang++ >/dev/null || { echo "clang++ is needed (Debian package clang)" >&2; exit 1; }

# What to run: folder names, or folder/program; nothing means everything.
selected() {
  local folder=$1 program=$2 want
  [ ${#WANTED[@]} -eq 0 ] && return 0
  for want in "${WANTED[@]}"; do
    [ "$want" = "$folder" ] || [ "$want" = "$folder/$program" ] && return 0
  done
  return 1
}
WANTED=("$@")
FOLDERS=()
for build in "$PAKELO_ROOT"/fuzz/*/build.sh; do
  folder=$(basename "$(dirname "$build")")
  if [ ${#WANTED[@]} -eq 0 ]; then
    FOLDERS+=("$folder")
    continue
  fi
  for want in "${WANTED[@]}"; do
    if [ "${want%%/*}" = "$folder" ]; then
      FOLDERS+=("$folder")
      break
    fi
  done
done
[ ${#FOLDERS[@]} -gt 0 ] || { echo "no fuzz folder matches: $*" >&2; exit 2; }

mkdir -p "$WORK/bin" "$WORK/corpus" "$WORK/crashes" "$WORK/logs"
for folder in "${FOLDERS[@]}"; do
  echo "== building $folder"
  "$PAKELO_ROOT/fuzz/$folder/build.sh" "$WORK/bin/$folder"
done

# The seeds of one program: the subfolder of the folder's corpus whose name is
# part of the program's name (arj_archive_fuzz: corpus/archive), else the
# files of the corpus itself.
seed_folder() {
  local seeds=$1 name=$2 sub
  for sub in "$seeds"/*/; do
    [ -d "$sub" ] || continue
    case "$name" in *"$(basename "$sub")"*) echo "${sub%/}"; return ;; esac
  done
  echo "$seeds"
}

# Runs one program; prints and records its figures. Returns non-zero when it
# found a failing input.
run_target() {
  local program=$1 seeds=$2 name corpus crashes log start end status executions found
  name=$(basename "$program")
  corpus="$WORK/corpus/$name"
  crashes="$WORK/crashes/$name"
  log="$WORK/logs/$name.log"
  mkdir -p "$corpus" "$crashes"
  if [ -d "$seeds" ]; then
    find "$seeds" -maxdepth 1 -type f -exec cp -n {} "$corpus/" \;
  fi
  local before
  before=$(find "$crashes" -type f | wc -l)
  local options=(-runs="$RUNS" -timeout=20 -rss_limit_mb=2560 -artifact_prefix="$crashes/" -print_final_stats=1)
  if [ "$WORKERS" -gt 1 ]; then
    # Fork mode ignores timeouts and memory exhaustion unless told not to.
    options+=(-fork="$WORKERS" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
  fi
  start=$(date +%s)
  status=0
  "$program" "${options[@]}" "$corpus" >"$log" 2>&1 || status=$?
  end=$(date +%s)
  if [ "$WORKERS" -gt 1 ]; then
    # The fork-mode status lines count the executions of every worker so far:
    # "#1234567: cov: ... oom/timeout/crash: 0/0/0 time: 70s job: 12 ...".
    executions=$(sed -n 's/^#\([0-9][0-9]*\): cov:.*/\1/p' "$log" | tail -n1)
  else
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  fi
  found=$(( $(find "$crashes" -type f | wc -l) - before ))
  [ $status -ne 0 ] && [ $found -eq 0 ] && found="?"
  local verdict="no crash"
  [ $status -ne 0 ] && verdict="FAILED, inputs in $crashes, log $log"
  printf '%-22s %11s executions %6s s  %s failing inputs  %s\n' "$name" "${executions:-?}" $((end - start)) \
    "$found" "$verdict" | tee -a "$WORK/summary.txt"
  return $status
}

{
  echo "# $(date -u '+%Y-%m-%d %H:%M UTC') $(git -C "$PAKELO_ROOT" rev-parse --short HEAD 2>/dev/null || true)" \
    "runs=$RUNS workers=$WORKERS"
} >>"$WORK/summary.txt"
failed=0
count=0
for folder in "${FOLDERS[@]}"; do
  for program in "$WORK/bin/$folder"/*_fuzz; do
    [ -x "$program" ] || continue
    selected "$folder" "$(basename "$program")" || continue
    count=$((count + 1))
    run_target "$program" "$(seed_folder "$PAKELO_ROOT/fuzz/$folder/corpus" "$(basename "$program")")" || failed=1
  done
done
if [ $failed -eq 0 ]; then
  echo "all $count programs ran $RUNS executions without a crash"
else
  echo "some programs failed: see $WORK/summary.txt" >&2
fi
exit $failed
