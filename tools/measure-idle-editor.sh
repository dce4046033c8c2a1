#!/usr/bin/env bash
# What an open, idle editor costs: starts a private Xvfb, opens the built bundle's
# editor in it with `mirvel_host idle` while a 1 kHz sine plays, and after a
# warm-up prints the CPU time of the host process (audio thread included) and of
# the X server over a span, in percent of one core.
#   tools/measure-idle-editor.sh [BUILD_DIR] [SECONDS]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
span=${2:-10}
warmup=3
host=$build/tools/host/mirvel_host
bundle=$build/builds/MIRVEL_artefacts/Release/VST3/MIRVEL.vst3

[[ -x $host && -d $bundle ]] || { echo "build mirvel_host first (tools/build.sh $build -- mirvel_host)" >&2; exit 2; }

# CPU clock ticks (user + system) a process has used so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
host_pid=
trap 'kill "$host_pid" "$xvfb" 2>/dev/null || true' EXIT
sleep 1

DISPLAY=$display "$host" idle "$bundle" --seconds $((warmup + span + 2)) >/dev/null &
host_pid=$!
sleep "$warmup"

hz=$(getconf CLK_TCK)
h0=$(ticks "$host_pid") x0=$(ticks "$xvfb") t0=$(date +%s.%N)
sleep "$span"
h1=$(ticks "$host_pid") x1=$(ticks "$xvfb") t1=$(date +%s.%N)

awk -v h=$((h1 - h0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" 'BEGIN {
    s = t1 - t0
    printf "host %.1f %%, Xvfb %.1f %%, together %.1f %% of one core over %.1f s\n",
           100 * h / hz / s, 100 * x / hz / s, 100 * (h + x) / hz / s, s
}'
wait "$host_pid"
