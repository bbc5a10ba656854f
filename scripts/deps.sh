#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need. Safe to run again:
# only missing packages are installed. Needs root or sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libbullet-dev nlohmann-json3-dev libstb-dev
  libepoxy-dev libfreetype-dev libpng-dev libgl1-mesa-dev libegl1-mesa-dev libgl1-mesa-dri mesa-utils
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-droid-fallback fonts-dejavu-core
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "error: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# A stale or absent package list makes installs fail on a fresh machine.
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
