# The benchmarks' shared corpus, sourced by the benchmark scripts:
# pakelo_bench_corpus FOLDER makes FOLDER once (the C headers of /usr/include
# and about 40 MB of shared libraries, links followed, names that differ only
# in case left out, since Windows cannot hold both) and prints its file count
# and size; sets `bytes` to the size of its files.
pakelo_bench_corpus() {
  local corpus=$1 total=0 f size
  if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus/lib"
    # Links are followed (dangling ones are left out): the corpus is plain files.
    cp -rL /usr/include "$corpus/include" 2>/dev/null || true
    for f in $(ls -S /usr/lib/x86_64-linux-gnu/*.so.* 2>/dev/null); do
      [ -f "$f" ] || continue
      size=$(stat -Lc %s "$f")
      [ $((total + size)) -gt 41943040 ] && continue
      cp -L "$f" "$corpus/lib/"
      total=$((total + size))
    done
    # Windows names ignore case: of xt_connmark.h and xt_CONNMARK.h keep one.
    find "$corpus" -type f | awk '{ l = tolower($0); if (seen[l]++) print }' | while read -r f; do rm -f "$f"; done
  fi
  # The bytes of the files themselves (du would add the folders' own blocks).
  bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s }')
  echo "corpus: $(find "$corpus" -type f | wc -l) files, $(awk "BEGIN{printf \"%.1f\", $bytes/1048576}") MB"
}
