#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine.
# Safe to run again: apt and npm skip what is already present.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libx11-dev libxtst-dev libxext-dev
  libcurl4-openssl-dev libssl-dev libbrotli-dev nlohmann-json3-dev libsecret-1-dev libsqlite3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth openbox xfwm4 picom xdotool x11-utils x11-xserver-utils imagemagick
  dbus dbus-x11 gnome-keyring at-spi2-core gir1.2-atspi-2.0
  chromium nodejs openssl curl python3 python3-gi gir1.2-glib-2.0 gir1.2-gtk-3.0 gir1.2-secret-1 wmctrl sqlite3
  gir1.2-webkit2-4.1
  desktop-file-utils appstream
  fonts-dejavu-core
  # the desktops' own sans-serif fonts, that the pages are tested with
  fonts-noto-core fonts-liberation2 fonts-cantarell
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ -f "$here/web/package.json" ]; then
  cd "$here/web"
  if [ -f package-lock.json ]; then npm ci --no-audit --no-fund --loglevel=error; else npm install --no-audit --no-fund --loglevel=error; fi
fi
