# shellcheck shell=bash
# Shared helpers for run.sh and test.sh: Wine binaries, a virtual X display and
# prefix preparation. Sourced, not run.

# Debian's wine64 package keeps the 64-bit loader outside PATH.
dl_find_wine() {
  local w
  for w in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
    if [ -n "$w" ] && [ -x "$w" ]; then DL_WINE=$w; return 0; fi
  done
  echo "wine64 not found (run scripts/setup.sh)" >&2
  return 1
}

dl_find_wineserver() {
  local w
  for w in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver 2>/dev/null)"; do
    if [ -n "$w" ] && [ -x "$w" ]; then DL_WINESERVER=$w; return 0; fi
  done
  echo "wineserver not found (run scripts/setup.sh)" >&2
  return 1
}

# Starts Xvfb on a free display when DISPLAY is unset and exports DISPLAY; $1 is the
# screen size (default 1280x1024).
# Xvfb picks the display number itself (-displayfd), so parallel runs don't race.
DL_XVFB_PID=
dl_start_xvfb() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local size=${1:-1280x1024} fdfile n='' _
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
  DL_XVFB_PID=$!
  for _ in $(seq 1 100); do
    n=$(head -n1 "$fdfile" 2>/dev/null || true)
    if [ -n "$n" ]; then break; fi
    if ! kill -0 "$DL_XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  rm -f "$fdfile"
  if [ -z "$n" ]; then
    echo "could not start Xvfb" >&2
    dl_stop_xvfb
    return 1
  fi
  export DISPLAY=":$n"
  echo "DISPLAY was unset: started Xvfb on $DISPLAY (pid $DL_XVFB_PID)"
}

dl_stop_xvfb() {
  if [ -n "$DL_XVFB_PID" ]; then
    kill "$DL_XVFB_PID" 2>/dev/null || true
    wait "$DL_XVFB_PID" 2>/dev/null || true
    DL_XVFB_PID=
  fi
}

# Imports registry lines (.reg syntax without the header, UTF-8 on stdin) into a
# prefix. They go in as a UTF-16 .reg file, so non-ASCII names survive whatever
# locale the shell has.
dl_reg_import() {
  local prefix=$1 reg
  reg=$(mktemp --suffix=.reg)
  {
    printf '\xff\xfe'
    { printf 'Windows Registry Editor Version 5.00\n\n'; cat; printf '\n'; } | iconv -f UTF-8 -t UTF-16LE
  } >"$reg"
  WINEPREFIX=$prefix WINEDEBUG=-all "$DL_WINE" regedit /S "Z:${reg//\//\\}"
  rm -f "$reg"
}

# The program's forms ask for the Japanese Windows fonts; map them to IPA Gothic.
dl_font_replacements() {
  dl_reg_import "$1" <<'REG'
[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]
"ＭＳ Ｐゴシック"="IPAPGothic"
"MS PGothic"="IPAPGothic"
"MS UI Gothic"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS Gothic"="IPAGothic"
REG
}

dl_has_font_replacements() {
  grep -qF '"MS PGothic"="IPAPGothic"' "$1/user.reg" 2>/dev/null
}

# Xvfb has no window manager. Wine's managed windows then get no frame, and every
# hide waits two seconds for a window manager's answer that never comes; unmanaged
# windows are framed and hidden by Wine itself. With $2 (an .exe name) only that
# program is affected.
dl_unmanaged_key() {
  if [ -n "${1:-}" ]; then
    printf 'HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\%s\\X11 Driver' "$1"
  else
    printf 'HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver'
  fi
}

dl_unmanaged_windows() {
  printf '[%s]\n"Managed"="N"\n' "$(dl_unmanaged_key "${2:-}")" | dl_reg_import "$1"
}

dl_managed_windows_again() {
  printf '[%s]\n"Managed"=-\n' "$(dl_unmanaged_key "${2:-}")" | dl_reg_import "$1"
}

# A crashing test program must end (and fail its test), not wait behind Wine's crash
# dialog for a click nobody gives.
dl_no_crash_dialog() {
  dl_reg_import "$1" <<'REG'
[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
}

# Creates (or updates) a prefix without the Mono and Gecko installers, which
# would wait for a click on a dialog nobody sees.
dl_init_prefix() {
  local prefix=$1
  mkdir -p "$prefix"
  WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml=" \
    timeout 300 "$DL_WINE" wineboot -i >/dev/null 2>&1
  WINEPREFIX=$prefix timeout 120 "$DL_WINESERVER" -w
}

# The prefix's screen DPI (its LogPixels), 96 when it has none.
dl_prefix_dpi() {
  local value
  value=$(awk '/^\[/ { inside = ($0 ~ /^\[Control Panel\\\\Desktop\]/) }
               inside && /^"LogPixels"=dword:/ { sub(/.*dword:/, ""); print; exit }' "$1/user.reg" 2>/dev/null || true)
  if [ -n "$value" ]; then echo $((16#$value)); else echo 96; fi
}

# Sets the prefix's screen DPI, which Wine gives every program of the prefix.
dl_set_prefix_dpi() {
  printf '[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"LogPixels"=dword:%08x\n' "$2" | dl_reg_import "$1"
}
