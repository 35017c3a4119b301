# Sourced by the scripts: installs what the build and Wine need (only what is
# missing), then sets up the Japanese locale, a private Wine prefix inside the
# build tree, a virtual display when there is none, and one persistent wineserver.
#
# Two builds from the same sources: x64 in PAKELO_BUILD (default build/) and x86
# (i686) in PAKELO_BUILD_X86 (default PAKELO_BUILD with "-x86" appended). Both
# run in the one Wine prefix PAKELO_BUILD/wineprefix, which starts 64-bit and
# 32-bit programs alike. PAKELO_ARCH (x64, x86 or both; default both) chooses
# what test.sh and dist.sh build; run.sh takes x64 unless PAKELO_ARCH is x86,
# the benchmarks take x64. Callers may set PAKELO_BUILD before sourcing.
# PAKELO_JOBS limits the parallel compile jobs (default: one per core).

PAKELO_ROOT=${PAKELO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
PAKELO_BUILD=${PAKELO_BUILD:-$PAKELO_ROOT/build}
PAKELO_BUILD_X86=${PAKELO_BUILD_X86:-$PAKELO_BUILD-x86}

PAKELO_PACKAGES="g++-mingw-w64-x86-64 g++-mingw-w64-i686-posix mingw-w64-tools
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 cmake make
  wine wine64 wine32:i386 locales xvfb x11-utils fonts-ipafont-gothic libz-mingw-w64-dev googletest
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  lhasa jlha-utils zip unzip 7zip gcab cabextract imagemagick arj"

# The build folder of an architecture (x64 or x86).
pakelo_build_dir() {
  case "$1" in
    x64) echo "$PAKELO_BUILD" ;;
    x86) echo "$PAKELO_BUILD_X86" ;;
    *) echo "unknown architecture: $1" >&2; return 1 ;;
  esac
}

# The architectures PAKELO_ARCH asks for, 64-bit first.
pakelo_archs() {
  case "${PAKELO_ARCH:-both}" in
    x64) echo x64 ;;
    x86) echo x86 ;;
    both | "") echo x64 x86 ;;
    *) echo "PAKELO_ARCH must be x64, x86 or both, not '$PAKELO_ARCH'" >&2; return 1 ;;
  esac
}

pakelo_install_packages() {
  local missing=""
  for p in $PAKELO_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # 32-bit Wine comes from the i386 architecture of the same archive.
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
  fi
  if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    $sudo locale-gen >/dev/null
  fi
}

# The ANSI code page under Wine follows the Unix locale: ja_JP gives 932.
pakelo_locale() {
  export LANG=ja_JP.UTF-8 LC_MESSAGES=C
  unset LC_ALL
  export WINEDEBUG=${WINEDEBUG:--all}
  # 32-bit Wine takes the Windows user name from USER and falls back to "wine",
  # a profile the prefix does not have (its Desktop is then missing and the
  # shell's folders fail); 64-bit Wine asks the system. Both must agree.
  export USER=${USER:-$(id -un)}
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

pakelo_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return
  fi
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  PAKELO_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# Runs one setup step with its output kept aside. When it fails, says which
# step failed, with its exit status and output, and answers that status: the
# scripts run under set -e and would otherwise end without a word.
pakelo_step() {
  local what=$1 log status=0
  shift
  if ! log=$(mktemp "${TMPDIR:-/tmp}/pakelo_step.XXXXXX" 2>/dev/null); then
    echo "pakelo: cannot make a temporary file for: $what (is the disk full?)" >&2
    pakelo_report_disk "${PAKELO_BUILD:-.}" >&2
    return 1
  fi
  "$@" </dev/null >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "pakelo: $what failed with exit status $status: $*" >&2
    if [ -s "$log" ]; then
      echo "pakelo: its output (last 40 lines):" >&2
      tail -n 40 "$log" | sed 's/^/  | /' >&2
    fi
    pakelo_report_disk "${PAKELO_BUILD:-.}" >&2
  fi
  rm -f "$log"
  return "$status"
}

# Free space, in MB, of the file system that holds $1 (or the nearest folder
# above it that exists); empty when it cannot be told.
pakelo_free_mb() {
  local dir=$1
  while [ ! -d "$dir" ] && [ "$dir" != / ]; do dir=$(dirname "$dir"); done
  df -Pm "$dir" 2>/dev/null | awk 'NR == 2 { print $4 }'
}

# Says how much room is left where $1 lies; a full disk is the usual reason
# for a Wine prefix or a build that fails without saying why.
pakelo_report_disk() {
  local free
  free=$(pakelo_free_mb "$1")
  [ -n "$free" ] && echo "pakelo: free space where $1 lies: ${free} MB"
  return 0
}

# Warns (and goes on) when less than about 2 GB are free for a build.
pakelo_check_disk() {
  local free
  free=$(pakelo_free_mb "$1")
  if [ -n "$free" ] && [ "$free" -lt 2048 ]; then
    echo "pakelo: WARNING: only ${free} MB free on the disk of $1; a build and its Wine prefix need about 2 GB." >&2
    echo "pakelo: WARNING: free some space first, or the build or the prefix creation may fail." >&2
  fi
  return 0
}

pakelo_wine() {
  export WINEPREFIX="$PAKELO_BUILD/wineprefix"
  mkdir -p "$PAKELO_BUILD"
  # A prefix made before 32-bit Wine was installed has an empty syswow64 folder
  # and cannot start any program any more ("could not load kernel32.dll");
  # wineboot does not mend it, so it is made anew.
  if [ -f "$WINEPREFIX/system.reg" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "the Wine prefix $WINEPREFIX lacks its 32-bit half; making a new one"
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    pakelo_check_disk "$PAKELO_BUILD"
    pakelo_step "creating the Wine prefix $WINEPREFIX (wineboot -i)" wine wineboot -i
    pakelo_step "waiting for the prefix creation to end (wineserver -w)" wineserver -w
    # Japanese dialog and menu fonts come from the IPA fonts.
    local key='HKCU\Software\Wine\Fonts\Replacements'
    pakelo_step "setting a font replacement (reg add)" wine reg add "$key" /v "MS UI Gothic" /d "IPAPGothic" /f
    pakelo_step "setting a font replacement (reg add)" wine reg add "$key" /v "ＭＳ Ｐゴシック" /d "IPAPGothic" /f
    pakelo_step "setting a font replacement (reg add)" wine reg add "$key" /v "ＭＳ ゴシック" /d "IPAGothic" /f
    pakelo_step "setting a font replacement (reg add)" wine reg add "$key" /v "MS Shell Dlg" /d "IPAPGothic" /f
    pakelo_step "saving the registry (wineserver -w)" wineserver -w
    # A prefix whose creation was cut short (a full disk, say) has no usable
    # registry; it is not kept, so that the next run makes it anew.
    if [ ! -s "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
      echo "pakelo: the Wine prefix $WINEPREFIX is incomplete after its creation; removing it" >&2
      pakelo_report_disk "$PAKELO_BUILD" >&2
      wineserver -k >/dev/null 2>&1 || true
      rm -rf "$WINEPREFIX"
      return 1
    fi
  fi
  # "MS UI Gothic", the system's menu and status-bar font, has proportional
  # letters and digits like IPAPGothic; the fixed-pitch IPAGothic that prefixes
  # made earlier took for it is wider and clips the status bar's texts.
  if ! grep -q '^"MS UI Gothic"="IPAPGothic"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    pakelo_step "setting the menu font (reg add)" \
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "MS UI Gothic" /d "IPAPGothic" /f
    pakelo_step "saving the registry (wineserver -w)" wineserver -w
  fi
  # Without a window manager Wine waits two seconds for one to withdraw every
  # managed window that is hidden (each closed dialog, each ended program).
  # Windows that Wine positions itself need no window manager.
  if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    pakelo_step "turning off managed windows (reg add)" \
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
    pakelo_step "saving the registry (wineserver -w)" wineserver -w
  fi
  # Wine links the user's Desktop, Documents and the like to the Unix home
  # folder, which every prefix on the machine shares: a test that makes a
  # shortcut on the desktop would write into the home folder and meet the
  # files of other runs. Plain folders inside the prefix keep each run apart.
  local folder
  for folder in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ] && [ -d "$folder" ]; then
      rm -f "$folder" && mkdir -p "$folder"
    fi
  done
  # The desktop process of an earlier session lives on with the persistent
  # wineserver and draws on the display of that session: windows made on
  # another display would meet it (X errors). A change of display starts the
  # prefix's Wine processes afresh.
  local stamp="$WINEPREFIX/pakelo_desktop_display"
  if [ -f "$stamp" ] && [ "$(cat "$stamp" 2>/dev/null)" != "${DISPLAY:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    rm -f "$stamp"
  fi
  setsid wineserver -p </dev/null >/dev/null 2>&1 &
  # The first Wine program of a session starts Wine's own services, which live on
  # and would hold the standard streams of whoever started them (CTest waits for
  # those to close). Start them here with the streams detached.
  if ! wine wineboot </dev/null >/dev/null 2>&1; then
    echo "pakelo: WARNING: starting Wine's services (wine wineboot) failed; rerun it by hand to see why" >&2
  fi
  pakelo_hold_desktop
}

# Test programs that open windows make Wine start its desktop process, which
# inherits their standard error (CTest's pipe) and lives as long as any program
# uses the desktop: CTest then waits for it. The holder (built with the tests)
# starts the desktop from a process with detached streams and keeps it open
# until the wineserver is stopped. Without a test build there is nothing to do.
pakelo_hold_desktop() {
  local holder
  for holder in "$PAKELO_BUILD/tests/fakes/desktop_holder.exe" "$PAKELO_BUILD_X86/tests/fakes/desktop_holder.exe"; do
    [ -f "$holder" ] || continue
    if wine "$holder" </dev/null >/dev/null 2>&1; then
      echo "${DISPLAY:-}" >"$WINEPREFIX/pakelo_desktop_display" 2>/dev/null || true
    else
      echo "pakelo: WARNING: $holder could not hold Wine's desktop; a test run may wait for Wine's desktop process" >&2
    fi
    return 0
  done
  return 0
}

pakelo_cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 && rm -f "$WINEPREFIX/pakelo_desktop_display"
  [ -n "${PAKELO_XVFB_PID:-}" ] && kill "$PAKELO_XVFB_PID" >/dev/null 2>&1
  return 0
}

# Configures (when needed) and builds one architecture: pakelo_build_arch x86 [cmake --build args].
pakelo_build_arch() {
  local arch=$1 dir toolchain
  shift
  dir=$(pakelo_build_dir "$arch") || return 1
  case "$arch" in
    x64) toolchain=mingw64.cmake ;;
    x86) toolchain=mingw32.cmake ;;
  esac
  pakelo_check_disk "$dir"
  cmake -S "$PAKELO_ROOT" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PAKELO_ROOT/cmake/$toolchain" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null || return 1
  cmake --build "$dir" -j "${PAKELO_JOBS:-$(nproc)}" "$@"
}

# The 64-bit build, for the scripts that need only one (run.sh, the benchmarks).
pakelo_configure_and_build() {
  pakelo_build_arch x64 "$@"
}
