#!/usr/bin/env bash
# Native fuzzing of the archive parsers and of Pakelo's readers of outside
# bytes, with AddressSanitizer and UndefinedBehaviorSanitizer (clang's
# libFuzzer). Not part of the tests: run it by hand or in a nightly job.
# Every fuzz/*/build.sh builds its *_fuzz programs into build/fuzz/bin; each
# program then runs from a working copy of its folder's seed corpus.
# Usage: scripts/fuzz.sh [executions per target, default 1000000]
# FUZZ_JOBS sets how many targets run at once (default 4). A crash leaves its
# input in build/fuzz/crashes/<target>/ and makes the script fail; once fixed,
# keep the input as a regression case in the tests.
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-1000000}
JOBS=${FUZZ_JOBS:-4}
WORK=${FUZZ_WORK:-$PAKELO_ROOT/build/fuzz}
command -v clang++ >/dev/null || { echo "clang++ is needed (Debian package clang)" >&2; exit 1; }

mkdir -p "$WORK/bin" "$WORK/corpus" "$WORK/crashes" "$WORK/logs"
# Each folder's programs go into a folder of their own, which tells whose
# corpus seeds them.
for build in "$PAKELO_ROOT"/fuzz/*/build.sh; do
  folder=$(basename "$(dirname "$build")")
  echo "== building $folder"
  "$build" "$WORK/bin/$folder"
done

# One target: its name and the folder whose corpus seeds it.
run_target() {
  local program=$1 name seeds corpus crashes log start end status
  name=$(basename "$program")
  seeds=$2
  corpus="$WORK/corpus/$name"
  crashes="$WORK/crashes/$name"
  log="$WORK/logs/$name.log"
  mkdir -p "$corpus" "$crashes"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus/" 2>/dev/null || true
  start=$(date +%s)
  status=0
  "$program" -runs="$RUNS" -timeout=20 -rss_limit_mb=2560 -artifact_prefix="$crashes/" \
    -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  end=$(date +%s)
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  if [ $status -eq 0 ]; then
    printf '%-22s %10s executions %6s s  no crash\n' "$name" "${executions:-?}" $((end - start))
  else
    printf '%-22s %10s executions %6s s  FAILED (see %s)\n' "$name" "${executions:-?}" $((end - start)) "$log"
  fi
  return $status
}

failed=0
pids=()
for build in "$PAKELO_ROOT"/fuzz/*/build.sh; do
  folder=$(basename "$(dirname "$build")")
  for program in "$WORK/bin/$folder"/*_fuzz; do
    [ -x "$program" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
    run_target "$program" "$PAKELO_ROOT/fuzz/$folder/corpus" &
    pids+=($!)
  done
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ $failed -eq 0 ] && echo "all targets ran $RUNS executions without a crash"
exit $failed
