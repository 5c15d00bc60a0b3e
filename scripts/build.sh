#!/usr/bin/env bash
# Configures and builds Dusklatch (Release, cross-compiled for Win64), its help
# file and its tests. Usage: scripts/build.sh [build-dir [target...]]
# (default: build, every target); scripts/run.sh names only the targets it starts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${BUILD_DIR:-$root/build}}
shift $(($# > 0 ? 1 : 0))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(all); fi

t0=$(date +%s.%N)
cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
t1=$(date +%s.%N)
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"
t2=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" -v c="$t2" \
  'BEGIN { printf "build.sh: configure %.1f s, build %.1f s\n", b - a, c - b }'
