#!/usr/bin/env bash
# Installs what building, testing and running MIRVEL needs on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
    clang-22 libclang-rt-22-dev
    xvfb xauth
    # The bundle checks: pluginval's build (LADSPA hosting) and the Ardour render.
    ladspa-sdk ardour sox
    # The Windows cross-build and its tests under Wine (tools/build-windows.sh)
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev googletest dpkg-dev wine wine64
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
