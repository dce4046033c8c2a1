#!/usr/bin/env bash
# Installs what building, testing and running MIRVEL needs on Debian 12.
#   tools/setup-debian.sh [--checks] [--windows]
#   --checks   also what the bundle checks need (pluginval's build, the Ardour render)
#   --windows  also the MinGW-w64 cross-build and Wine (tools/build-windows.sh)
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
    clang-22 libclang-rt-22-dev
    xvfb xauth
)

for option in "$@"; do
    case $option in
        --checks) packages+=(ladspa-sdk ardour sox) ;;
        --windows) packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev googletest dpkg-dev wine wine64) ;;
        *) echo "setup-debian.sh: unknown option '$option'" >&2; exit 2 ;;
    esac
done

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
