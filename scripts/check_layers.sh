#!/usr/bin/env bash
# Checks that the includes between the product's folders run one way, down the
# layers, and prints every include that runs up or across.
#
# Pakelo, top to bottom: app, dragdrop, archive, ui, plugins, drivers, settings,
# common. Instoro, top to bottom: shellext, setup, common. A folder may include
# its own headers and those of the folders below it in its product's order; common/ is
# the floor of both. resources/ holds only resource numbers and may be included
# by every folder of the product the resources belong to. archivers/ stands
# apart: its libraries include nothing of the program's folders, and the
# program includes nothing of archivers/ (Pakelo loads those libraries by name,
# and the drivers declare the functions they call themselves). tests/, bench/
# and fuzz/ may include anything.
#
# Usage: scripts/check_layers.sh [source root]   (exits 1 on any violation)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The files of the tree: git's list (tracked and new, ignored ones left out),
# or, outside a git checkout, every file but the build folders.
if ! files=$(git ls-files -co --exclude-standard 2>/dev/null); then
  files=$(find . -type f ! -path './.git/*' | sed 's#^\./##')
fi
files=$(grep -v '^build' <<<"$files" | sort)
sources=$(grep -E '\.(cpp|c|h|hpp|inc|rc)$' <<<"$files")
if [ -z "$sources" ]; then
  echo "check_layers: no source files below $root" >&2
  exit 2
fi

# One pass over every quoted include. The layer of each product folder: a
# folder may include folders of the same product with a higher number, and
# itself. Include paths are taken from the source root, as the build's include
# directory is; one that starts with ./ or ../, has no folder, or exists only
# beside the including file is taken from that file's folder.
{
  echo "$files" | sed 's/^/F\t/'
  tr '\n' '\0' <<<"$sources" | xargs -0 -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null |
    sed 's/^/I\t/'
} | awk -F'\t' '
function normal(path,    n, parts, out, i, k) {
  n = split(path, parts, "/"); k = 0
  for (i = 1; i <= n; i++) {
    if (parts[i] == "." || parts[i] == "") continue
    if (parts[i] == "..") { if (k > 0) k--; continue }
    out[++k] = parts[i]
  }
  path = ""
  for (i = 1; i <= k; i++) path = path (i > 1 ? "/" : "") out[i]
  return path
}
function top(path) { sub(/\/.*/, "", path); return path }
function refusal(from, to) {
  if (from == to) return ""
  if (from ~ /^(tests|bench|fuzz|scripts|cmake|package)$/) return ""
  if (from == "archivers") {
    if ((to in pakelo) || (to in instoro) || to == "resources") return "archivers/ includes nothing of the program'"'"'s folders"
    return ""
  }
  if (to == "archivers") return "the program includes nothing of archivers/"
  if (to ~ /^(tests|bench|fuzz)$/) return "product code includes nothing of " to "/"
  if (from == "common") return to == "resources" ? "" : "common/ is the lowest layer and includes only itself"
  if (from in pakelo) {
    if (to == "resources" || ((to in pakelo) && pakelo[to] > pakelo[from])) return ""
    return (to in pakelo) ? to "/ is above " from "/" : to "/ is not part of Pakelo"
  }
  if (from in instoro) {
    if (to == "resources" || ((to in instoro) && instoro[to] > instoro[from])) return ""
    return (to in instoro) ? to "/ is above " from "/" : to "/ is not part of Instoro"
  }
  if (from == "resources" && ((to in pakelo) || (to in instoro))) return "resources/ includes no code"
  return ""
}
BEGIN {
  split("app dragdrop archive ui plugins drivers settings common", p, " "); for (i in p) pakelo[p[i]] = i
  split("shellext setup common", q, " "); for (i in q) instoro[q[i]] = i
}
$1 == "F" { exists[$2] = 1; next }
$1 == "I" {
  hit = substr($0, 3)
  file = hit; sub(/:.*/, "", file)
  rest = substr(hit, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  text = substr(rest, length(line) + 2)
  path = text; sub(/^[^"]*"/, "", path); sub(/".*/, "", path)
  dir = file; if (dir ~ /\//) sub(/\/[^\/]*$/, "", dir); else dir = "."
  if (path ~ /^\.\.?\// || path !~ /\//) resolved = normal(dir "/" path)
  else if (!(path in exists) && ((normal(dir "/" path)) in exists)) resolved = normal(dir "/" path)
  else resolved = path
  reason = refusal(top(file), top(resolved))
  if (reason != "") { printf "%s:%s: includes \"%s\": %s\n", file, line, path, reason; bad++ }
}
END {
  if (bad > 0) { printf "check_layers: %d include(s) run against the layers\n", bad > "/dev/stderr"; exit 1 }
  print "check_layers: every include runs down the layers"
}'
