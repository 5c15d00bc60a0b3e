#!/usr/bin/env bash
# Writes the reference of the control set and the class library's form classes,
# docs/controls-reference.md, again from the classes: builds reference_gen.exe and runs
# it under Wine. Run it after changing a control, a published property or a picture
# format; the test ControlReference.TheCheckedInDocumentIsTheOneTheClassesMake fails
# until then. (Whether each header it names declares its class is a test of its own.)
# Uses $WINEPREFIX, or a prefix of its own in the build dir (made once).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
doc=$root/docs/controls-reference.md

bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$build" reference_gen >/dev/null

source "$root/scripts/wine-env.sh"
dl_find_wine
prefix=${WINEPREFIX:-$build/referenceprefix}
if [ ! -f "$prefix/system.reg" ]; then
  echo "reference.sh: creating the Wine prefix $prefix"
  dl_find_wineserver
  dl_init_prefix "$prefix"
fi

made=$(mktemp)
trap 'rm -f "$made"' EXIT
WINEPREFIX=$prefix WINEDEBUG=-all "$DL_WINE" "$build/controls/reference/reference_gen.exe" >"$made"

if cmp -s "$made" "$doc"; then
  echo "reference.sh: $doc is up to date"
else
  cp "$made" "$doc"
  echo "reference.sh: wrote $doc"
fi
