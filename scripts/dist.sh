#!/usr/bin/env bash
# Builds both architectures and writes dist/Pakelo-<version>-x86.zip and
# dist/Pakelo-<version>-x64.zip: a program folder "Pakelo" ready to unzip and
# run. Each zip is made by the bundled ZIP library through Pakelo's own command
# line (c#), tested with Info-ZIP's unzip -t, and then unpacked into a folder
# whose Pakelo.exe extracts an LZH, a ZIP, a CAB and a TAR archive with nothing
# else installed. All of it runs in a Wine prefix of its own, made fresh in
# dist/work: nothing of the build is on its path, and no Pakelo window of a
# test run can receive the command lines.
# Usage: scripts/dist.sh   (PAKELO_ARCH=x86 or x64 makes one of the two)
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$PAKELO_ROOT/scripts/env.sh"
DIST=${PAKELO_DIST:-$PAKELO_ROOT/dist}
archs=$(pakelo_archs)
version=$(sed -n 's/.*VALUE "FileVersion", "\([0-9.]*\)".*/\1/p' "$PAKELO_ROOT/resources/pakelo/pakelo.rc")
[ -n "$version" ] || { echo "no FileVersion in resources/pakelo/pakelo.rc" >&2; exit 1; }

pakelo_install_packages
pakelo_locale
for arch in $archs; do
  echo "== building $arch"
  pakelo_build_arch "$arch" --target Pakelo
done
pakelo_display
work="$DIST/work"
export WINEPREFIX="$work/prefix"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  pakelo_cleanup
}
trap cleanup EXIT
[ -d "$WINEPREFIX" ] && { wineserver -k >/dev/null 2>&1 || true; }
rm -rf "$work"
mkdir -p "$work"
wine wineboot -i >/dev/null 2>&1
wineserver -w

# The program folder of one architecture in $1/Pakelo.
stage_program_folder() {
  local arch=$1 folder="$2/Pakelo" bin manual note
  bin="$(pakelo_build_dir "$arch")/bin"
  mkdir -p "$folder"
  cp "$bin"/*.exe "$bin"/*.pkx "$bin"/*.dll "$bin"/*.dat "$folder/"
  manual=$(cd "$PAKELO_ROOT" && git ls-files '*Pakelo.html' | head -n1)
  if [ -n "$manual" ]; then
    cp "$PAKELO_ROOT/$manual" "$folder/Pakelo.html"
  else
    echo "note: no Pakelo.html in the tree; the folder goes without the manual"
  fi
  if [ "$arch" = x86 ]; then
    note="■ この版について
32ビット版です。Windows 98 から 2000 とその後の 32ビット・64ビットの Windows で
動きます。別途入手する書庫ライブラリ（32ビットの DLL）はこの版で使えます。"
  else
    note="■ この版について
64ビット版です。64ビットの Windows 専用です。別途入手する書庫ライブラリの多くは
32ビットの DLL で、この版からは読み込めません。それらの形式を使うときは
x86版を使ってください。"
  fi
  # The read-me in the system code page of a Japanese Windows, with CR LF.
  VERSION="$version" ARCH="$arch" NOTE="$note" awk '
    { gsub(/@VERSION@/, ENVIRON["VERSION"]); gsub(/@ARCH@/, ENVIRON["ARCH"]) }
    /@ARCH_NOTE@/ { print ENVIRON["NOTE"]; next }
    { print }' "$PAKELO_ROOT/package/readme.txt" |
    sed 's/$/\r/' | iconv -f UTF-8 -t CP932 > "$folder/readme.txt"
  local licence
  for licence in zlib:libz-mingw-w64-dev libgcrypt:libgcrypt-mingw-w64-dev libgpg-error:libgpg-error-mingw-w64-dev; do
    sed 's/$/\r/' "/usr/share/doc/${licence#*:}/copyright" > "$folder/LICENSE-${licence%%:*}.txt"
  done
  sed 's/$/\r/' /usr/share/common-licenses/LGPL-2.1 > "$folder/LICENSE-LGPL-2.1.txt"
}

# Four small archives made by the reference tools, and what they hold.
make_check_archives() {
  local dir=$1
  mkdir -p "$dir/src/sub"
  printf 'hello from the package check\n' > "$dir/src/a.txt"
  printf 'second file\n' > "$dir/src/sub/b.txt"
  (cd "$dir/src" && jlha a "$dir/check.lzh" a.txt sub/b.txt >/dev/null 2>&1)
  (cd "$dir/src" && zip -q -r "$dir/check.zip" a.txt sub/b.txt)
  (cd "$dir/src" && gcab -c "$dir/check.cab" a.txt sub/b.txt >/dev/null 2>&1 || gcab -c "$dir/check.cab" a.txt >/dev/null)
  (cd "$dir/src" && tar -cf "$dir/check.tar" a.txt sub/b.txt)
}

make_check_archives "$work/archives"
status=0
for arch in $archs; do
  echo "== packaging $arch"
  stage="$work/stage-$arch"
  stage_program_folder "$arch" "$stage"
  # The zip is made by a copy of the very folder it packs.
  tool="$work/tool-$arch"
  cp -r "$stage/Pakelo" "$tool"
  wine "$tool/Pakelo.exe" c# -t1 -s0 "-d$(winepath -w "$work")" "$(winepath -w "$stage/Pakelo")" \
    >"$work/pack-$arch.log" 2>&1 || true
  zipfile="$DIST/Pakelo-$version-$arch.zip"
  if [ ! -f "$work/Pakelo.zip" ]; then
    echo "Pakelo.exe c# made no archive ($arch)" >&2
    status=1
    continue
  fi
  mv -f "$work/Pakelo.zip" "$zipfile"
  unzip -tq "$zipfile"
  expected=$(cd "$stage" && find Pakelo -type f | LC_ALL=C sort)
  actual=$(unzip -Z1 "$zipfile" | tr '\\' '/' | grep -v '/$' | LC_ALL=C sort)
  if [ "$expected" != "$actual" ]; then
    echo "the zip does not hold exactly the program folder ($arch)" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    status=1
  fi

  # Unpacked into a fresh prefix that has nothing of the build on its path.
  check="$work/check-$arch"
  mkdir -p "$check"
  unzip -q "$zipfile" -d "$check"
  for format in lzh zip cab tar; do
    out="$check/out-$format"
    wine "$check/Pakelo/Pakelo.exe" e# -m0 -o0 -n0 "-d$(winepath -w "$out")" \
      "$(winepath -w "$work/archives/check.$format")" >"$check/extract-$format.log" 2>&1 || true
    if cmp -s "$out/a.txt" "$work/archives/src/a.txt"; then
      echo "$arch: the unpacked Pakelo.exe extracted check.$format"
    else
      echo "$arch: the unpacked Pakelo.exe did not extract check.$format" >&2
      status=1
    fi
  done
  [ $status -eq 0 ] && echo "wrote $zipfile ($(stat -c %s "$zipfile") bytes)"
done
exit $status
