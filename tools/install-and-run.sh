#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds MIRVEL.vst3 in Release, installs it to
# ~/.vst3 and plays a test programme through the installed bundle.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup-debian.sh"
"$root/tools/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -- MIRVEL_VST3 mirvel_host

bundle="$root/build/builds/MIRVEL_artefacts/Release/VST3/MIRVEL.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/MIRVEL.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/MIRVEL.vst3"

"$root/build/tools/host/mirvel_host" run "$HOME/.vst3/MIRVEL.vst3" --output "$root/build/mirvel-demo.wav" "$@"
