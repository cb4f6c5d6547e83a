#!/usr/bin/env bash
# Installs whatever the build, the program and the tests need and is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev libjemalloc-dev libpng-dev libx11-dev
  xvfb xauth x11-apps gnuplot-nox
  libcairo2-dev fonts-dejavu-core libembree-dev
  libopenmpi-dev openmpi-bin chromium dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
