#!/usr/bin/env bash
# Speed of tar32.dll beside GNU tar with gzip (native): a gzip-compressed tar
# at level 6 of the same corpus as the ZIP benchmark (the C headers of
# /usr/include and shared libraries from /usr/lib), then its extraction.
# Usage: scripts/tar_benchmark.sh   (TAR_BENCH_DIR chooses the scratch folder)
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)

BENCH=${TAR_BENCH_DIR:-/tmp/pakelo_tar_bench}
. "$PAKELO_ROOT/scripts/env.sh"
pakelo_install_packages
pakelo_locale
pakelo_configure_and_build --target tar_benchmark
pakelo_display
pakelo_wine
trap pakelo_cleanup EXIT

corpus=$BENCH/corpus
. "$PAKELO_ROOT/scripts/bench_corpus.sh"
pakelo_bench_corpus "$corpus"

seconds() { local start end; start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N); awk "BEGIN{printf \"%.2f\", $end-$start}"; }
work=$BENCH/work
rm -rf "$work" && mkdir -p "$work/gnu_out"
c=$(cd "$corpus" && GZIP=-6 seconds tar -czf "$work/gnu.tgz" .)
x=$(cd "$work/gnu_out" && seconds tar -xzf "$work/gnu.tgz")
size=$(stat -c %s "$work/gnu.tgz")
awk "BEGIN{printf \"GNU tar -czf (native):    %7.2f s  %6.1f MB/s  ratio %.1f%%\nGNU tar -xzf (native):    %7.2f s  %6.1f MB/s\n\", $c, $bytes/1048576/$c, 100*$size/$bytes, $x, $bytes/1048576/$x}"

wine "$PAKELO_BUILD/archivers/tar/tar_benchmark.exe" "$(winepath -w "$PAKELO_BUILD/bin")" \
  "$(winepath -w "$corpus")" "$(winepath -w "$work/ours")"
gzip -t "$work/ours/bench.tgz" && echo "gzip -t of our archive: OK"
mkdir -p "$work/ours/by_gnu" && tar -xzf "$work/ours/bench.tgz" -C "$work/ours/by_gnu"
diff -r "$corpus" "$work/ours/by_gnu" >/dev/null && echo "GNU tar extracts our archive to a tree identical to the corpus"
diff -r "$corpus" "$work/ours/out" >/dev/null && echo "our extraction is identical to the corpus"
