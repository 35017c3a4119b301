#!/usr/bin/env bash
# Builds Pakelo with its bundled archivers (when needed) and starts it under Wine.
# Usage: scripts/run.sh [archive]   (PAKELO_ARCH=x86 runs the 32-bit build)
set -euo pipefail
PAKELO_ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$PAKELO_ROOT/scripts/env.sh"
arch=x64
[ "${PAKELO_ARCH:-}" = x86 ] && arch=x86
pakelo_install_packages
pakelo_locale
pakelo_build_arch "$arch" --target Pakelo
pakelo_display
pakelo_wine
args=()
if [ $# -gt 0 ]; then
  # Pakelo takes Windows paths; Wine maps the Unix root to drive Z:.
  args=("$(winepath -w "$(realpath "$1")" 2>/dev/null)")
fi
status=0
wine "$(pakelo_build_dir "$arch")/bin/Pakelo.exe" "${args[@]}" || status=$?
pakelo_cleanup
exit $status
