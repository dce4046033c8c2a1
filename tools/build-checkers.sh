#!/usr/bin/env bash
# Prepares the third-party checkers the bundle tests run: Steinberg's VST3 validator
# and pluginval, built from the sources in SHARED/vendor, and Ardour with
# SHARED/tools/ardour/render-vst3.sh. SHARED defaults to ../shared beside the project;
# a user's machine does not have it, so each missing checker is one "skipped" line.
#
#   tools/build-checkers.sh [SHARED]
#
# Prints the CMake options that register the checks, one per line on stdout,
# empty for a skipped check so an old build folder forgets it (everything else
# goes to stderr). The built tools are cached in MIRVEL_TOOLS_CACHE
# (default ~/.cache/mirvel-tools), one folder per source version, and only built
# when missing. Exits 1 when a present source fails to build.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
shared=${1:-$root/../shared}
[[ ! -d $shared ]] || shared=$(cd "$shared" && pwd)
vendor=$shared/vendor
cache=${MIRVEL_TOOLS_CACHE:-$HOME/.cache/mirvel-tools}
jobs=$(nproc)

say() { echo "build-checkers: $*" >&2; }

launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/mirvel-ccache}
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Builds one target of a source tree into $cache/NAME/build and copies the
# executable to $cache/NAME/TOOL, which is only there once a build succeeded.
# cached_build NAME SOURCE TARGET BUILT-PATH [cmake options...]
cached_build() {
    local name=$1 source=$2 target=$3 built=$4
    shift 4
    local dir=$cache/$name tool=$cache/$name/$target

    if [[ ! -x $tool ]]; then
        local start=$SECONDS
        say "building $target from $source (once; cached in $dir)"
        mkdir -p "$dir"
        if ! { cmake -S "$source" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@" \
                   && cmake --build "$dir/build" --parallel "$jobs" --target "$target"; } >"$dir/build.log" 2>&1; then
            tail -n 30 "$dir/build.log" >&2
            say "building $target failed; the whole log is $dir/build.log"
            return 1
        fi
        cp "$dir/build/$built" "$tool.new"
        mv "$tool.new" "$tool"
        say "built $target in $((SECONDS - start)) s"
    fi

    printf '%s\n' "$tool"
}

mkdir -p "$cache"
# Two runs on one machine build each tool once between them.
exec 9>"$cache/.lock"
flock 9

status=0
validator="" pluginval="" ardour_render=""

if [[ -d $vendor/vst3sdk-3.7.14 ]]; then
    validator=$(cached_build vst3sdk-3.7.14 "$vendor/vst3sdk-3.7.14" validator bin/Release/validator \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF \
        -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF -DSMTG_RUN_VST_VALIDATOR=OFF) \
        || status=1
else
    say "skipped: Steinberg VST3 validator check (no $vendor/vst3sdk-3.7.14)"
fi

if [[ -d $vendor/pluginval-1.0.3 && -d $vendor/JUCE-8.0.12 ]]; then
    pluginval=$(cached_build pluginval-1.0.3 "$vendor/pluginval-1.0.3" pluginval pluginval_artefacts/Release/pluginval \
        -DPLUGINVAL_JUCE_DIR="$vendor/JUCE-8.0.12") || status=1
else
    say "skipped: pluginval check (no $vendor/pluginval-1.0.3 with JUCE-8.0.12 beside it)"
fi

render=$shared/tools/ardour/render-vst3.sh
if [[ ! -x $render ]]; then
    say "skipped: Ardour render check (no $render)"
elif ! command -v ardour7-lua >/dev/null || ! command -v sox >/dev/null; then
    say "skipped: Ardour render check (needs ardour7-lua and sox: tools/setup-debian.sh --checks installs them)"
else
    ardour_render=$render
fi

printf '%s\n' "-DMIRVEL_VST3_VALIDATOR=$validator" "-DMIRVEL_PLUGINVAL=$pluginval" "-DMIRVEL_ARDOUR_RENDER=$ardour_render"
exit $status
