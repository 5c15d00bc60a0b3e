#!/bin/sh
# Runs a Win64 program under Wine; WINEPREFIX comes from the caller (tests set one per build tree).
for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
  if [ -n "$w" ] && [ -x "$w" ]; then exec "$w" "$@"; fi
done
echo "wine-run: wine64 not found" >&2
exit 127
