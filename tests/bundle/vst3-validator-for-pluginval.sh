#!/usr/bin/env bash
# pluginval runs the --vst3validator it is given on the plug-in's shared object
# (MIRVEL.vst3/Contents/x86_64-linux/MIRVEL.so); Steinberg's validator wants the
# bundle folder. MIRVEL_VST3_VALIDATOR is the real validator.
set -euo pipefail

: "${MIRVEL_VST3_VALIDATOR:?must name the real validator}"

args=("$@")
last=$((${#args[@]} - 1))
if ((last >= 0)) && [[ ${args[last]} == *.vst3/Contents/*/*.so ]]; then
    args[last]=${args[last]%/Contents/*}
fi

exec "$MIRVEL_VST3_VALIDATOR" "${args[@]}"
