#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Velmora needs.
# Quick when everything is present already: apt is only asked when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  libsqlcipher-dev sqlcipher
  libsodium-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libsdl2-mixer-dev timgm6mb-soundfont lame
  libzip-dev libpugixml-dev libfreexl-dev
  libbenchmark-dev
  clang libclang-rt-14-dev
  # Cards in Chinese, Japanese, Korean, Arabic or Hebrew must show and print: Noto covers them all.
  fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  xvfb xauth openbox
  poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
