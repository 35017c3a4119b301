#!/usr/bin/env bash
# Builds everything and runs every test under Wine; exits non-zero on any failure.
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
PAKELO_BUILD=${PAKELO_BUILD:-$PAKELO_ROOT/build}
. "$PAKELO_ROOT/scripts/env.sh"
pakelo_install_packages
pakelo_locale
pakelo_configure_and_build
pakelo_display
pakelo_wine
trap pakelo_cleanup EXIT
ctest --test-dir "$PAKELO_BUILD" --output-on-failure -j "$(nproc)" "$@"
