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
  # The C library's detached symbols: the leak report of an allocation made
  # inside the C library's string formatting (vasprintf, called by the MPI
  # libraries) names the function only with them, and tests/lsan.supp
  # suppresses those allocations by that name.
  libc6-dbg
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
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
  else
    # Neither root nor sudo: say what to run as root and stop.
    echo "install-deps: these Debian packages are missing and installing them needs root or sudo." >&2
    echo "install-deps: run as root:  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt-get or dpkg (a second build started at the same time, the
# system's own updates) may hold the package locks: wait for them. apt-get
# install waits by itself with the lock timeout; apt-get update does not
# honour it for the lists lock, so it is retried a bounded number of times.
LOCK_WAIT=600
tries=0
until "${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=$LOCK_WAIT update -q; do
  tries=$((tries + 1))
  if [ "$tries" -ge 30 ]; then
    echo "install-deps: apt-get update failed $tries times; giving up" >&2
    exit 1
  fi
  echo "install-deps: apt-get update failed (lock held?); retrying in 10 s" >&2
  sleep 10
done
"${SUDO[@]}" apt-get -o DPkg::Lock::Timeout=$LOCK_WAIT install -y -q --no-install-recommends "${missing[@]}"
