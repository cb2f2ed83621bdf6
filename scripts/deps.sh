#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Quelmont
# need. Idempotent: installs nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang-16 libclang-rt-16-dev lld clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libssl-dev openssl ca-certificates
  libcurl4-openssl-dev zlib1g-dev libminizip-dev libcjson-dev
  libopencc-dev opencc
  libquantlib0-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-webengine-dev
  alsa-utils
  xvfb xauth fonts-wqy-microhei fonts-dejavu-core
  xdotool imagemagick
)

missing=()
for pkg in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if ((EUID != 0)); then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
