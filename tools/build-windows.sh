#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 bundle, the unit tests, the test host and the
# snapshot tool with MinGW-w64 and Debian's JUCE 7:
#   tools/build-windows.sh [BUILD_DIR] [-- targets...]      (default: build-windows/)
# Installs what is missing, then builds once into a cache outside the source
# tree (MIRVEL_WINDOWS_CACHE, default ~/.cache/mirvel-windows) what Debian has no
# MinGW package of: libpng and libjpeg-turbo from Debian's sources, GoogleTest,
# and Steinberg's validator when ../shared/vendor/vst3sdk-3.7.14 is there.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-windows
if (($#)) && [[ $1 != "--" ]]; then
    build=$1
    shift
fi
targets=()
if (($#)) && [[ $1 == "--" ]]; then
    shift
    targets=("$@")
fi

"$root/tools/setup-debian.sh" --windows

cache=${MIRVEL_WINDOWS_CACHE:-$HOME/.cache/mirvel-windows}
mkdir -p "$cache"

# A cached build is keyed by the recipe that made it and by the compiler.
recipe_key() {
    {
        cat "$root/cmake/mingw-deps.sh" "$root/cmake/mingw-w64-x86_64.cmake" "$@"
        x86_64-w64-mingw32-g++-posix --version
    } | sha256sum | cut -c1-16
}

# Builds into $2 with `mingw-deps.sh $1 ...` unless a finished build is there.
cached() {
    local what=$1 out=$2
    shift 2
    [[ -f $out/.complete ]] && return 0
    echo "building $what into $out (once)"
    (
        flock 9
        [[ -f $out/.complete ]] && exit 0
        "$root/cmake/mingw-deps.sh" "$what" "$@" "$out"
        touch "$out/.complete"
    ) 9>"$out.lock"
}

prefix=$cache/libraries-$(recipe_key)
cached libraries "$prefix"

"$root/tools/build.sh" "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DMIRVEL_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DMIRVEL_BUILD_BENCHMARKS=OFF -- "${targets[@]}"

# Steinberg's validator, linked into the build folder for tools/test-windows.sh.
sdk=${MIRVEL_VST3_SDK:-$root/../shared/vendor/vst3sdk-3.7.14}
rm -f "$build/validator.exe"
if [[ -d $sdk ]]; then
    sdk=$(cd "$sdk" && pwd)
    validator=$cache/validator-$(recipe_key "$root/cmake/vst3sdk-windows.cmake" <(echo "$sdk"))
    cached validator "$validator" "$sdk"
    ln -s "$validator/build/bin/Release/validator.exe" "$build/validator.exe"
fi
