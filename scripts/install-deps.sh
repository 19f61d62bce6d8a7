#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests, benchmarks and fuzzes with.
# Usage: scripts/install-deps.sh [--bench] [--fuzz] [--all]
# Without options: what the build and the tests need. Installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev
  zlib1g-dev libpng-dev libogg-dev libvorbis-dev
  libsdl2-dev libx11-dev xvfb openbox
  libfreetype-dev libimgui-dev fonts-ipafont-gothic
  libfontconfig-dev fonts-ipafont-mincho libharfbuzz-dev
  ccache
  # The test programs' linker.
  lld
  sox
  # The display tests' pointer (XTEST).
  libxtst-dev
  # The music gallery's spectrum (double-precision Fourier transforms).
  libfftw3-dev
  # The desktop mixer's volume and mute (ALSA's control interface).
  libasound2-dev
)
for arg in "$@"; do
  case "$arg" in
    --bench) packages+=(libbenchmark-dev libpixman-1-dev liblua5.4-dev libsamplerate0-dev libkissfft-dev) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --all) packages+=(libbenchmark-dev libpixman-1-dev liblua5.4-dev libsamplerate0-dev libkissfft-dev clang libclang-rt-14-dev) ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
  # The 3D renderer's benchmark draws beside OSMesa.
  case "$arg" in
    --bench|--all) packages+=(libosmesa6-dev) ;;
  esac
done
# The text benchmark lays text out beside Pango.
for arg in "$@"; do
  case "$arg" in
    --bench | --all) packages+=(libpango1.0-dev) ;;
  esac
done
# The balloon benchmark fills polygons beside cairo.
for arg in "$@"; do
  case "$arg" in
    --bench | --all) packages+=(libcairo2-dev) ;;
  esac
done
# The sound-load benchmark's comparator (libsndfile), with the other benchmark packages.
for arg in "$@"; do
  case "$arg" in
    --bench | --all) packages+=(libsndfile1-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
