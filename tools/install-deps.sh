#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the game
# need, and only those that are missing. Safe to run again and again.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config
  liballegro5-dev liballegro-image5-dev liballegro-ttf5-dev liballegro-audio5-dev
  liballegro-acodec5-dev liballegro-dialog5-dev liballegro-physfs5-dev libphysfs-dev libx11-dev
  # tests and tools
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3 zip
  # real-window tests
  xvfb xauth xdotool x11-apps imagemagick libgl1-mesa-dri
  # the Debian package and its checks (CPack finds libraries with file and dpkg-shlibdeps)
  dpkg-dev file desktop-file-utils appstream lintian
)
packages+=(${PLUMRAE_EXTRA_PACKAGES:-})

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
