#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh DIR [cmake options...] [-- targets...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift

options=()
targets=()
while (($#)); do
    if [[ $1 == "--" ]]; then
        shift
        targets=("$@")
        break
    fi
    options+=("$1")
    shift
done

export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/mirvel-ccache}
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=1
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "${options[@]}"

jobs=$(nproc)
if ((${#targets[@]})); then
    cmake --build "$dir" --parallel "$jobs" --target "${targets[@]}"
else
    cmake --build "$dir" --parallel "$jobs"
fi
