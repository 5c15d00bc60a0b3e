#!/usr/bin/env bash
# Process-list benchmark: runs tests/bench/process_list_bench.cpp several times in a Wine
# prefix of its own and prints each run's figures with the load average at its start,
# then the median of the runs' ratios (one-pass list over the bare walk).
# Usage: scripts/process_list_bench.sh [runs=5] [processes=50] [windows=4] [repeats=41]
# (build dir: $BUILD_DIR or build)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
runs=${1:-5}
shift || true

bash "$root/scripts/setup.sh"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake --build "$build" --target process_list_bench >/dev/null
else
  bash "$root/scripts/build.sh" "$build" >/dev/null
fi

source "$root/scripts/wine-env.sh"
dl_find_wine
dl_find_wineserver
# A prefix of its own, so a test run that empties build/wineprefix does not disturb it.
prefix=$build/listbenchprefix

out=$(mktemp)
cleanup() {
  rm -f "$out"
  WINEPREFIX=$prefix "$DL_WINESERVER" -k >/dev/null 2>&1 || true
  dl_stop_xvfb
}
trap cleanup EXIT
dl_start_xvfb

if [ ! -f "$prefix/system.reg" ]; then
  echo "process_list_bench: creating the Wine prefix $prefix"
  dl_init_prefix "$prefix"
  dl_unmanaged_windows "$prefix"
fi
WINEPREFIX=$prefix "$DL_WINESERVER" -p 2>/dev/null || true

ratios=()
for run in $(seq 1 "$runs"); do
  echo "== run $run of $runs, load average at its start: $(cut -d' ' -f1-3 /proc/loadavg)"
  # Into a file, not a pipe: the prefix's services that the first run starts keep the
  # run's output open for as long as they live.
  WINEPREFIX=$prefix WINEDEBUG=-all "$DL_WINE" "$build/tests/process_list_bench.exe" "$@" </dev/null >"$out" 2>&1
  tr -d '\r' <"$out"
  ratios+=("$(tr -d '\r' <"$out" | sed -n "s/.*median of the repeats' ratios \([0-9.]*\).*/\1/p")")
done
echo "== the runs' ratios (median of each run's repeats): ${ratios[*]}"
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "== median of the %d runs: %.3f\n", NR, m }'
