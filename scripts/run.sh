#!/usr/bin/env bash
# Builds Pakelo with its bundled archivers (when needed) and starts it under Wine.
# Usage: scripts/run.sh [archive]
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
PAKELO_BUILD=${PAKELO_BUILD:-$PAKELO_ROOT/build}
. "$PAKELO_ROOT/scripts/env.sh"
pakelo_install_packages
pakelo_locale
pakelo_configure_and_build --target Pakelo
pakelo_display
pakelo_wine
args=()
if [ $# -gt 0 ]; then
  # Pakelo takes Windows paths; Wine maps the Unix root to drive Z:.
  args=("$(winepath -w "$(realpath "$1")" 2>/dev/null)")
fi
status=0
wine "$PAKELO_BUILD/bin/Pakelo.exe" "${args[@]}" || status=$?
pakelo_cleanup
exit $status
