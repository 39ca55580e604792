#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vardolin needs.
# Idempotent: only missing packages are installed, and the package lists are
# refreshed only when something has to be installed.
set -euo pipefail

packages=(
  cmake
  ninja-build
  g++
  make
  ccache
  binutils
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libopenmpi-dev
  openmpi-bin
  libhdf5-dev
  hdf5-tools
  coinor-libcbc-dev
  coinor-libclp-dev
  coinor-libosi-dev
  coinor-libcgl-dev
  coinor-libcoinutils-dev
  libglpk-dev
  liblapack-dev
  libblas-dev
  python3
  python3-h5py
  python3-scipy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
