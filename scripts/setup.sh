#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the demo need.
# Runs as root (or through sudo); does nothing when all are present already.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev ccache pkg-config
  qt6-base-dev qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev
  fonts-dejavu-core fonts-liberation2
  xvfb xauth xdotool twm xfonts-base x11-utils imagemagick poppler-utils xdg-utils
  desktop-file-utils appstream dpkg-dev file clang-format help2man lintian
  chromium libqrencode-dev zbar-tools
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
