#!/usr/bin/env bash
# Installs what building, running and testing Dusklatch needs on Debian 12.
# Does nothing when everything is already there; otherwise one apt-get update and
# one install of the missing packages (needs root, or sudo).
set -euo pipefail

packages=(
  cmake make
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  googletest
  wine wine64 fonts-wine
  # Wine loads these at run time; they are only recommendations of its package.
  libxrender1 libxrandr2 libxi6 libxcursor1 libxcomposite1 libxinerama1 libxfixes3
  xvfb xauth
  fonts-ipafont-gothic
  fp-utils-3.2.2
  # The control set's tests run with a Japanese locale: Wine takes the ANSI code page
  # (932) from it.
  locales
  # import, for the screenshot that scripts/run.sh suggests without a display
  imagemagick
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then missing+=("$p"); fi
done

# What the build and the scripts call, whichever package brought it.
check_commands() {
  local c bad=0
  for c in cmake x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres Xvfb chmcmd iconv import; do
    if ! command -v "$c" >/dev/null 2>&1; then
      echo "setup: $c not found" >&2
      bad=1
    fi
  done
  if [ ! -x /usr/lib/wine/wine64 ] && ! command -v wine64 >/dev/null 2>&1; then
    echo "setup: wine64 not found" >&2
    bad=1
  fi
  return $bad
}

# Generates the ja_JP.UTF-8 locale unless the system has it already.
ensure_japanese_locale() {
  if locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$'; then return 0; fi
  local run=()
  if [ "$(id -u)" -ne 0 ]; then run=(sudo); fi
  echo "setup: generating the ja_JP.UTF-8 locale"
  if ! grep -qE '^ja_JP\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | "${run[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${run[@]}" locale-gen >/dev/null
}

if [ ${#missing[@]} -eq 0 ]; then
  check_commands
  ensure_japanese_locale
  exit
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "setup: missing packages (${missing[*]}) and not root" >&2
    exit 1
  fi
fi

echo "setup: installing ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -qq </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: apt-get update failed" >&2
  exit 1
fi
if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
      -o Dpkg::Use-Pty=0 "${missing[@]}" </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup: apt-get install failed" >&2
  exit 1
fi
check_commands
ensure_japanese_locale
echo "setup: done"
