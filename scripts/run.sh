#!/usr/bin/env bash
# Installs what is missing, builds what it starts, and starts Dusklatch.exe under Wine.
# Arguments are passed to the program (e.g. scripts/run.sh -shutdown services.exe).
# scripts/run.sh --gallery [form.dfm] starts the control gallery instead, showing the
# gallery form or the given text form file, in the Japanese code page (932) the control
# set targets.
# scripts/run.sh --program PROGRAM [args] starts any program of the build, or any other
# Win64 program, with the same set-up and in code page 932: PROGRAM is a CMake target
# (PriceExample), built first, or the path of an .exe, built first when it is a target's
# output in the build directory. The arguments go to the program as they are.
# Uses $WINEPREFIX or ~/.wine; without a display it runs in a virtual one (Xvfb), large
# enough for the windows at the prefix's DPI. DUSKLATCH_DPI=144 sets that DPI (the
# prefix's LogPixels, kept until set again; 96 is Windows' default).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m -- "${BUILD_DIR:-$root/build}")

dpi=${DUSKLATCH_DPI:-}
if [ -n "$dpi" ] && ! { [[ $dpi =~ ^[0-9]{2,3}$ ]] && [ "$dpi" -ge 96 ] && [ "$dpi" -le 480 ]; }; then
  echo "DUSKLATCH_DPI must be a number from 96 to 480, not '$dpi'" >&2
  exit 2
fi

program=$build/app/Dusklatch.exe
targets=(Dusklatch dusklatch_help)
locale=()
asked=
if [ "${1:-}" = "--program" ]; then
  if [ $# -lt 2 ] || [ -z "$2" ]; then
    echo "usage: scripts/run.sh --program TARGET|PATH.exe [arguments...]" >&2
    exit 2
  fi
  asked=$2
  shift 2
  targets=()
  # Every program of the build targets Japanese Windows; the control set reads and
  # writes 8-bit text in its code page.
  locale=(LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8)
elif [ "${1:-}" = "--gallery" ]; then
  shift
  program=$build/controls/gallery/ControlGallery.exe
  targets=(ControlGallery)
  # The set reads and writes 8-bit text in the system code page, which Wine takes from
  # the locale: the Japanese one, as on the set's target systems and in its tests.
  locale=(LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8)
  if [ $# -gt 0 ]; then
    # The form file as the Windows side names it (drive Z: is the Unix root).
    form=$(realpath -m -- "$1")
    shift
    set -- "Z:${form//\//\\}" "$@"
  fi
fi

bash "$root/scripts/setup.sh"

# The targets of the build directory (configured first), one a line.
build_targets() {
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target help | sed -nE 's/^\.\.\. ([^ ]+).*/\1/p; s/^([^ :]+): .*/\1/p'
}

# The file a target of the build made: its name with .exe, outside the Wine prefixes.
target_output() {
  find "$build" \( -name CMakeFiles -o -name '*prefix' \) -prune -o -type f -name "$1.exe" -print -quit
}

if [ -n "$asked" ]; then
  if [[ $asked != */* && $asked != *.exe ]]; then
    # A target name.
    if ! grep -qxF -- "$asked" <<<"$(build_targets)"; then
      echo "run.sh: '$asked' is no target of the build in $build (give the path of an .exe instead)" >&2
      exit 2
    fi
    targets=("$asked")
  else
    program=$(realpath -m -- "$asked")
    name=$(basename "$program" .exe)
    # A target's output in the build directory is built first, so that it is current.
    if [[ $program == "$build"/* ]] && grep -qxF -- "$name" <<<"$(build_targets)"; then targets=("$name"); fi
  fi
fi
if [ ${#targets[@]} -gt 0 ]; then bash "$root/scripts/build.sh" "$build" "${targets[@]}"; fi
if [ -n "$asked" ]; then
  if [[ $asked != */* && $asked != *.exe ]]; then program=$(target_output "$asked"); fi
  if [ -z "$program" ] || [ ! -f "$program" ]; then
    echo "run.sh: no program ${program:-for the target $asked} to start" >&2
    exit 2
  fi
fi

source "$root/scripts/wine-env.sh"
dl_find_wine
dl_find_wineserver
prefix=${WINEPREFIX:-$HOME/.wine}

cleanup() {
  if [ -n "$DL_XVFB_PID" ]; then
    dl_managed_windows_again "$prefix" "$(basename "$program")" || true
    # Let Wine's desktop process leave before its display goes away.
    WINEPREFIX=$prefix timeout 15 "$DL_WINESERVER" -w || true
  fi
  dl_stop_xvfb
}
trap cleanup EXIT
# The virtual screen: 1280 x 1024 at 96 DPI, grown with the DPI the windows will have.
screen_dpi=${dpi:-$(dl_prefix_dpi "$prefix")}
dl_start_xvfb "$((1280 * screen_dpi / 96))x$((1024 * screen_dpi / 96))"

if [ ! -f "$prefix/system.reg" ]; then
  echo "Creating the Wine prefix $prefix"
  dl_init_prefix "$prefix"
fi
if [ -n "$dpi" ] && [ "$(dl_prefix_dpi "$prefix")" != "$dpi" ]; then
  echo "Setting the screen DPI of $prefix to $dpi"
  dl_set_prefix_dpi "$prefix" "$dpi"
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
env "${locale[@]}" WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" "$DL_WINE" "$program" "$@"
