#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Shiftbot needs.
# Safe to run again: apt-get skips what is already installed.
#   scripts/install-deps.sh         the desktop game, its tools and tests
#   scripts/install-deps.sh --web   also the browser build's (CI runs its tests)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libbullet-dev libsdl2-dev libepoxy-dev libglm-dev
  nlohmann-json3-dev libpugixml-dev libstb-dev fonts-dejavu-core
  libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # GL without a display: EGL with Mesa's software rasteriser (offscreen frames, the
  # rendering tests, screenshots), and its OpenGL ES library
  libegl1 libegl-mesa0 libgl1 libgl1-mesa-dri libgles2
  xvfb xauth
  # a picture of the real window on a virtual display: xwd, then xwdtopnm | pnmtopng
  x11-apps netpbm
  # real key and mouse events for the game in that window, and the focus taken away from it
  # (xclock of x11-apps is the other window)
  xdotool
  clang-format
)
if [ "${1:-}" = --web ]; then
  # The browser build (scripts/web.sh): Debian's emscripten (node comes with it), dpkg-dev for
  # the source packages its libraries are built from, Chromium for the test in a real browser
  # (without its recommends: no desktop around it).
  packages+=(emscripten dpkg-dev chromium)
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
