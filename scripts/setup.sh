#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: packages already present are left alone and apt is not touched at all
# when nothing is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev xvfb xauth
  # platform layer
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0 mesa-utils
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libfreetype-dev libpng-dev libimgui-dev
  # resource archive library and packing
  libmspack-dev libssl-dev zlib1g-dev gcab
  # embedded font and demo media
  fonts-noto-cjk python3 python3-fonttools espeak-ng sox
  # comparison reader for the model benchmark
  libassimp-dev
  # the install: the .deb's dependencies (dpkg-shlibdeps; CPack asks file which files are
  # programs), and the desktop's and Debian's own checks of the desktop entry, the metainfo
  # and the packages
  dpkg-dev file desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
