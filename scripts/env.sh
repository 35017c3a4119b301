# Sourced by run.sh and test.sh: installs what the build and Wine need (only what
# is missing), then sets up the Japanese locale, a private Wine prefix inside the
# build tree, a virtual display when there is none, and one persistent wineserver.
# Callers set PAKELO_BUILD (the build folder) before sourcing.

PAKELO_PACKAGES="g++-mingw-w64-x86-64 mingw-w64-tools binutils-mingw-w64-x86-64 cmake make
  wine wine64 locales xvfb x11-utils fonts-ipafont-gothic libz-mingw-w64-dev googletest
  libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
  lhasa jlha-utils zip unzip 7zip gcab cabextract imagemagick arj"

pakelo_install_packages() {
  local missing=""
  for p in $PAKELO_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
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

pakelo_wine() {
  export WINEPREFIX="$PAKELO_BUILD/wineprefix"
  mkdir -p "$PAKELO_BUILD"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine wineboot -i >/dev/null 2>&1
    wineserver -w
    # Japanese dialog and menu fonts come from the IPA fonts.
    local key='HKCU\Software\Wine\Fonts\Replacements'
    wine reg add "$key" /v "MS UI Gothic" /d "IPAPGothic" /f >/dev/null 2>&1
    wine reg add "$key" /v "ＭＳ Ｐゴシック" /d "IPAPGothic" /f >/dev/null 2>&1
    wine reg add "$key" /v "ＭＳ ゴシック" /d "IPAGothic" /f >/dev/null 2>&1
    wine reg add "$key" /v "MS Shell Dlg" /d "IPAPGothic" /f >/dev/null 2>&1
    wineserver -w
  fi
  # "MS UI Gothic", the system's menu and status-bar font, has proportional
  # letters and digits like IPAPGothic; the fixed-pitch IPAGothic that prefixes
  # made earlier took for it is wider and clips the status bar's texts.
  if ! grep -q '^"MS UI Gothic"="IPAPGothic"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "MS UI Gothic" /d "IPAPGothic" /f >/dev/null 2>&1
    wineserver -w
  fi
  # Without a window manager Wine waits two seconds for one to withdraw every
  # managed window that is hidden (each closed dialog, each ended program).
  # Windows that Wine positions itself need no window manager.
  if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    wineserver -w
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
  setsid wineserver -p </dev/null >/dev/null 2>&1 &
  # The first Wine program of a session starts Wine's own services, which live on
  # and would hold the standard streams of whoever started them (CTest waits for
  # those to close). Start them here with the streams detached.
  wine wineboot </dev/null >/dev/null 2>&1 || true
}

pakelo_cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  [ -n "${PAKELO_XVFB_PID:-}" ] && kill "$PAKELO_XVFB_PID" >/dev/null 2>&1
  return 0
}

pakelo_configure_and_build() {
  cmake -S "$PAKELO_ROOT" -B "$PAKELO_BUILD" -DCMAKE_TOOLCHAIN_FILE="$PAKELO_ROOT/cmake/mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null || return 1
  cmake --build "$PAKELO_BUILD" -j "$(nproc)" "$@"
}
