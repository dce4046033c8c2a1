#!/usr/bin/env bash
# Cross-builds, with MinGW-w64, what the Windows build needs and Debian has no
# MinGW package of. Called by tools/build-windows.sh:
#   mingw-deps.sh libraries PREFIX     static libpng and libjpeg-turbo (from Debian's
#                                      source packages) and GoogleTest, installed in PREFIX
#   mingw-deps.sh validator SDK OUT    Steinberg's validator.exe from the VST3 SDK at SDK
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/mingw-w64-x86_64.cmake
jobs=$(nproc)

# cmake_build SOURCE BUILD [configure options...] [-- targets...]
cmake_build() {
    local source=$1 build=$2
    shift 2
    local options=() targets=()
    while (($#)); do
        [[ $1 == "--" ]] && { shift; targets=(--target "$@"); break; }
        options+=("$1")
        shift
    done
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        "${options[@]}" >"$build.log"
    cmake --build "$build" --parallel "$jobs" "${targets[@]}" >>"$build.log"
}

# apt-get with a configuration of our own: the deb-src twins of this machine's
# own package sources, and lists and downloads kept in $apt; the system's apt
# configuration is only read.
private_apt() {
    local apt=$1
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
    : >"$apt/sources.list"
    if [[ -f /etc/apt/sources.list ]]; then
        sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
    fi
    for file in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        case $file in
            *.list) sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" ;;
            *) sed -E 's/^Types:.*/Types: deb-src/' "$file" ;;
        esac >"$apt/sources.list.d/$(basename "$file")"
    done
    apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
                 -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
    apt-get "${apt_options[@]}" -q update >"$apt/update.log"
}

# Unpacks Debian's source of a package, newest version first; a version whose
# files a mirror no longer has falls back to the one before it.
fetch_source() {
    local package=$1 into=$2
    local versions
    versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V)
    for version in $versions; do
        if (cd "$into" && apt-get "${apt_options[@]}" -q source "$package=$version" >"$package.log" 2>&1); then
            echo "$package $version"
            return 0
        fi
    done
    echo "could not fetch the source of $package" >&2
    return 1
}

build_libraries() {
    local prefix=$1
    local work=$prefix.work
    rm -rf "$prefix" "$work"
    mkdir -p "$work/src"
    private_apt "$work/apt"
    fetch_source libpng1.6 "$work/src"
    fetch_source libjpeg-turbo "$work/src"

    cmake_build "$(echo "$work"/src/libpng1.6-*/)" "$work/libpng" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    cmake --install "$work/libpng" >/dev/null

    local jpeg_source
    jpeg_source=$(echo "$work"/src/libjpeg-turbo-*/)
    cmake_build "$jpeg_source" "$work/libjpeg" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    cmake --install "$work/libjpeg" >/dev/null
    # JUCE's loader asks for libjpeg's internals (JPEG_INTERNALS).
    cp "$jpeg_source/jpegint.h" "$prefix/include/"
    # JUCE includes jpeglib.h inside a namespace of its own after windows.h, so the
    # typedef that jconfig.h skips once rpcndr.h has declared a global `boolean`
    # must exist in that namespace too (the same type, so no conflict).
    sed -i -e 's|^#ifndef __RPCNDR_H__.*$|#if 1|' "$prefix/include/jconfig.h"
    grep -q '^#if 1' "$prefix/include/jconfig.h"

    cmake_build /usr/src/googletest "$work/googletest" -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
    cmake --install "$work/googletest" >/dev/null

    rm -rf "$work"
}

build_validator() {
    local sdk=$1 out=$2
    rm -rf "$out"
    mkdir -p "$out"
    cmake_build "$sdk" "$out/build" -DCMAKE_PROJECT_INCLUDE="$here/vst3sdk-windows.cmake" \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF -DSMTG_RUN_VST_VALIDATOR=OFF \
        -- validator
}

case ${1:-} in
    libraries) build_libraries "$2" ;;
    validator) build_validator "$2" "$3" ;;
    *)
        echo "usage: $0 libraries PREFIX | validator SDK OUT" >&2
        exit 2
        ;;
esac
