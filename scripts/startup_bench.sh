#!/usr/bin/env bash
# Start-up benchmark: Dusklatch.exe, then the control gallery, each against the floor program
# (tests/bench/startup_floor.cpp), started alternately in one Wine prefix by a watcher that
# is already running there, which waits for each main window shown and then painted and
# prints the medians of both and their ratios.
# Usage: scripts/startup_bench.sh [rounds]   (default 15; build dir: $BUILD_DIR or build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
rounds=${1:-15}

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" >/dev/null

source "$root/scripts/wine-env.sh"
dl_find_wine
dl_find_wineserver
# A prefix of its own, so a test run that empties build/wineprefix does not disturb it.
prefix=$build/benchprefix

cleanup() {
  WINEPREFIX=$prefix "$DL_WINESERVER" -k >/dev/null 2>&1 || true
  dl_stop_xvfb
}
trap cleanup EXIT
dl_start_xvfb

fresh=
if [ ! -f "$prefix/system.reg" ]; then
  echo "startup_bench: creating the Wine prefix $prefix"
  dl_init_prefix "$prefix"
  fresh=1
fi
# The server stays up between the starts, as it does while a user works (it may
# still be up from an earlier run).
WINEPREFIX=$prefix "$DL_WINESERVER" -p 2>/dev/null || true
if [ -n "$fresh" ]; then
  dl_font_replacements "$prefix"
  dl_unmanaged_windows "$prefix"
fi

status=0
echo "== Dusklatch"
WINEPREFIX=$prefix WINEDEBUG=-all "$DL_WINE" "$build/tests/startup_bench.exe" "$rounds" || status=1
echo "== control gallery"
WINEPREFIX=$prefix WINEDEBUG=-all "$DL_WINE" "$build/tests/startup_bench.exe" "$rounds" \
  '..\controls\gallery\ControlGallery.exe' || status=1
exit $status
