#!/bin/sh
# Installs the Debian packages the build needs. Safe to run again: it asks
# apt only for what is missing, so a machine that has everything returns at once.
set -eu

PACKAGES="
  cmake ninja-build g++ lld pkg-config ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev zlib1g-dev libxml2-dev libssl-dev libzip-dev
  libpcre2-dev libexpat1-dev libsqlite3-dev sqlite3
  libcairo2-dev libfreetype-dev libpng-dev libjpeg-dev libgif-dev fonts-dejavu-core
  libxlsxwriter-dev
  libxcb1-dev libxcb-randr0-dev libxcb-cursor-dev libxcb-xfixes0-dev libxcb-shm0-dev libxkbcommon-x11-dev
  xvfb xdotool xclip
  python3 python3-openpyxl python3-stdnum
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi
