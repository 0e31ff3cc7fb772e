#!/usr/bin/env bash
# Installs the Debian packages the game needs, and only those that are
# missing. Safe to run again and again.
#
#   tools/install-deps.sh run    what building and running the game needs (make run)
#   tools/install-deps.sh test   that, and what the tests, the tools and the
#                                package need (make test); the default
set -euo pipefail

group=${1:-test}
case $group in
run | test) ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

run_packages=(
  # build
  g++ cmake make pkg-config
  liballegro5-dev liballegro-image5-dev liballegro-ttf5-dev liballegro-audio5-dev
  liballegro-acodec5-dev liballegro-dialog5-dev liballegro-physfs5-dev libphysfs-dev libx11-dev
  libgl-dev
  libpng-dev zlib1g-dev libfreetype-dev libzip-dev
  # run: the OpenGL driver the game draws with (Mesa; software rendering where no GPU)
  libgl1-mesa-dri
)
test_packages=(
  # tests and tools
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3 zip
  # WOFF2 fonts for the font tests (woff2_compress)
  woff2
  # the format and lint checks
  clang-format clang-tidy
  # real-window tests; a window manager, a nested X server and xrandr for the
  # window, the full-screen switch and the change of resolution
  xvfb xauth xdotool x11-apps x11-utils imagemagick openbox xserver-xephyr x11-xserver-utils
  # the collection checker's counts: MeCab with IPAdic, the CMU Pronouncing
  # Dictionary (the checker opens them at run time; its package recommends them)
  libmecab2 mecab-ipadic-utf8 pocketsphinx-en-us
  # the Debian package and its checks (CPack finds libraries with file and dpkg-shlibdeps)
  dpkg-dev file desktop-file-utils appstream lintian
)
packages=("${run_packages[@]}")
[ "$group" = test ] && packages+=("${test_packages[@]}")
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
