#!/usr/bin/env bash
# Builds everything for x64 and x86 (i686) and runs every test of both under
# Wine; exits non-zero on any failure.
# Usage: scripts/test.sh [--x64 | --x86] [ctest arguments, e.g. -R test_archivers]
# --x64 / --x86 (or PAKELO_ARCH=x64|x86) build and test one architecture only.
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$PAKELO_ROOT/scripts/env.sh"
case "${1:-}" in
  --x64 | --x86) PAKELO_ARCH=${1#--}; shift ;;
esac
archs=$(pakelo_archs)
# The includes between the folders run down the layers (cheap, so first).
"$PAKELO_ROOT/scripts/check_layers.sh" "$PAKELO_ROOT"
pakelo_install_packages
pakelo_locale
for arch in $archs; do
  echo "== building $arch"
  pakelo_build_arch "$arch"
done
pakelo_display
pakelo_wine
trap pakelo_cleanup EXIT
# Both test runs share the prefix and the display; each runs to its end so that
# one report shows the failures of both.
status=0
for arch in $archs; do
  echo "== testing $arch"
  ctest --test-dir "$(pakelo_build_dir "$arch")" --output-on-failure -j "$(nproc)" "$@" || status=1
done
exit $status
