#!/usr/bin/env bash
# Writes the control set's reference, docs/controls-reference.md, again from the classes:
# builds reference_gen.exe and runs it under Wine. Run it after changing a control; the
# test ControlReference.TheCheckedInDocumentIsTheOneTheClassesMake fails until then.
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

# Each class's header is named after the unit that describes the class: make sure the
# header is there and declares it.
status=0
while read -r name header; do
  file=$(find "$root/controls" "$root/vcl" -maxdepth 1 -name "$header" | head -n1)
  if [ -z "$file" ] || ! grep -Eq "^class $name( |$)" "$file"; then
    echo "reference.sh: $name is not declared in a header $header" >&2
    status=1
  fi
done < <(awk '/^##+ T|^## [A-Z]/ { name = $2; next }
              name != "" && /^`#include "/ { h = $0; sub(/^`#include "/, "", h); sub(/".*/, "", h); print name, h }
              { if (!/^$/) name = "" }' "$made")
if [ $status -ne 0 ]; then exit $status; fi

if cmp -s "$made" "$doc"; then
  echo "reference.sh: $doc is up to date"
else
  cp "$made" "$doc"
  echo "reference.sh: wrote $doc"
fi
