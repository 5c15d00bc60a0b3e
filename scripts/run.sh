#!/usr/bin/env bash
# Installs what is missing, builds, and starts Dusklatch.exe under Wine.
# Arguments are passed to the program (e.g. scripts/run.sh -shutdown services.exe).
# scripts/run.sh --gallery [form.dfm] starts the control gallery instead, showing the
# gallery form or the given text form file.
# Uses $WINEPREFIX or ~/.wine; without a display it runs in a virtual one (Xvfb).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build"

source "$root/scripts/wine-env.sh"
dl_find_wine
dl_find_wineserver
prefix=${WINEPREFIX:-$HOME/.wine}

program=$build/app/Dusklatch.exe
if [ "${1:-}" = "--gallery" ]; then
  shift
  program=$build/controls/gallery/ControlGallery.exe
  if [ $# -gt 0 ]; then
    # The form file as the Windows side names it (drive Z: is the Unix root).
    form=$(realpath -m -- "$1")
    shift
    set -- "Z:${form//\//\\}" "$@"
  fi
fi

cleanup() {
  if [ -n "$DL_XVFB_PID" ]; then
    dl_managed_windows_again "$prefix" "$(basename "$program")" || true
    # Let Wine's desktop process leave before its display goes away.
    WINEPREFIX=$prefix timeout 15 "$DL_WINESERVER" -w || true
  fi
  dl_stop_xvfb
}
trap cleanup EXIT
dl_start_xvfb

if [ ! -f "$prefix/system.reg" ]; then
  echo "Creating the Wine prefix $prefix"
  dl_init_prefix "$prefix"
fi
if ! dl_has_font_replacements "$prefix"; then
  echo "Mapping the Japanese Windows fonts to IPA Gothic in $prefix"
  dl_font_replacements "$prefix"
fi
if [ -n "$DL_XVFB_PID" ]; then
  # Until the program ends: Wine draws the frames itself, as there is no window manager.
  dl_unmanaged_windows "$prefix" "$(basename "$program")"
  echo "Nothing is visible there; take a screenshot with: DISPLAY=$DISPLAY import -window root shot.png"
fi

echo "Starting $program"
WINEPREFIX=$prefix WINEDEBUG=${WINEDEBUG:--all} "$DL_WINE" "$program" "$@"
