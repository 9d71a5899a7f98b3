#!/usr/bin/env bash
# Installs the Debian packages the project needs, when they are missing.
# Usage: scripts/install-deps.sh run|test
set -euo pipefail

run_pkgs=(cmake ninja-build g++ pkg-config libxcb1-dev libxcb-xfixes0-dev libfontconfig-dev
          qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev libcups2-dev
          qt6-tools-dev qt6-documentation-tools libqt6help6 libqt6sql6-sqlite
          fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core
          xvfb xauth libwayland-dev wayland-protocols qt6-wayland)
test_pkgs=(googletest libgtest-dev libbenchmark-dev fontconfig
           xclip xdotool x11-utils imagemagick openbox
           clang libclang-rt-14-dev libwmf-bin
           desktop-file-utils dpkg-dev
           cups-daemon cups-client poppler-utils
           pulseaudio pulseaudio-utils
           sway wtype grim wl-clipboard wayland-utils
           dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0)

pkgs=("${run_pkgs[@]}")
if [[ "${1:-run}" == test ]]; then
  pkgs+=("${test_pkgs[@]}")
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
