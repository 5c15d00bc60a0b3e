#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs the test suite under Wine
# with CTest in a throwaway prefix (build/wineprefix) and, without a display, Xvfb.
# Exits with CTest's code.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac

now() { date +%s.%N; }
took() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

t=$(now)
bash "$root/scripts/setup.sh"
echo "test.sh: setup took $(took "$t") s"

bash "$root/scripts/build.sh" "$build"

source "$root/scripts/wine-env.sh"
dl_find_wine
dl_find_wineserver
# Must match WINEPREFIX in the tests' CTest environment (tests/CMakeLists.txt).
prefix=$build/wineprefix

cleanup() {
  WINEPREFIX=$prefix "$DL_WINESERVER" -k >/dev/null 2>&1 || true
  dl_stop_xvfb
}
trap cleanup EXIT
dl_start_xvfb

t=$(now)
rm -rf "$prefix"
dl_init_prefix "$prefix"
# One server for the whole run saves its start-up in every test program.
WINEPREFIX=$prefix "$DL_WINESERVER" -p
dl_font_replacements "$prefix"
dl_unmanaged_windows "$prefix"
dl_no_crash_dialog "$prefix"
echo "test.sh: fresh Wine prefix took $(took "$t") s"

# Serial: the test programs share the prefix's registry. A suite that finds no
# test at all fails instead of passing quietly.
set +e
ctest --test-dir "$build" --output-on-failure --no-tests=error
rc=$?
exit $rc
