#!/usr/bin/env bash
# Renders noise through the bundle in Ardour 7 (headless, via render-vst3.sh) and
# through mirvel_host with the same settings, and checks that
#   - Ardour lists the expected parameters by name, in order;
#   - the two renders agree within 2e-5 once the parameter ramps have settled (0.25 s).
#
#   ardour-renders-like-host.sh RENDER-VST3 BUNDLE MIRVEL-HOST EXPECTATIONS WORK-DIR
set -uo pipefail

render=$1 bundle=$2 host=$3 expectations=$4 work=$5
settle_seconds=0.25
tolerance=2e-5

# A boosted and a cut band, the low cut on, the tone moved (normalised values
# that map exactly: +7.5 dB, -7.5 dB, on, 145 Hz, bright +50 %).
settings=("Band 3 Gain=0.625" "Band 6 Gain=0.375" "Low Cut Enabled=1" "Low Cut Frequency=0.125" "Tone=0.75")

fail() {
    echo "FAIL: $*"
    exit 1
}

rm -rf "$work"
mkdir -p "$work" || exit 1
noise=$work/noise.wav ardour=$work/ardour.wav host_render=$work/host.wav log=$work/ardour.log

# 4 s of independent, repeatable white noise on each side, peaks at -14 dBFS.
sox -R -n -r 48000 -e floating-point -b 32 -c 2 "$noise" synth 4 whitenoise whitenoise gain -14 \
    || fail "sox could not make the input"

# Ardour's plug-in cache passes over a module modified in the last second or
# two, so a bundle linked just before the tests started would not be listed.
newest=$(find "$bundle" -type f -printf '%T@\n' | sort -n | tail -n 1)
wait_seconds=$(awk -v newest="$newest" -v now="$(date +%s.%N)" 'BEGIN { w = newest + 3 - now; printf "%.2f", (w > 0 ? w : 0) }')
sleep "$wait_seconds"

# Within the test's own time limit, so a hung Ardour fails with its own message.
"$render" --timeout 200 "$bundle" "$noise" "$ardour" "${settings[@]}" >"$log" 2>&1
status=$?
cat "$log"
((status == 0)) || fail "render-vst3.sh exited with $status"

host_settings=()
for setting in "${settings[@]}"; do
    host_settings+=(--set "$setting")
done
"$host" run "$bundle" --input "$noise" --output "$host_render" "${host_settings[@]}" || fail "mirvel_host run failed"

# Ardour hides JUCE's program-change parameter; everything else is listed.
grep '^parameter: ' "$expectations" | sed 's/^parameter: //' | grep -vx 'Program' >"$work/expected-names.txt"
sed -n 's/^PARAM *[0-9]* | \(.*[^ ]\) *|.*|.*|.*|.*$/\1/p' "$log" >"$work/ardour-names.txt"
if ! diff "$work/expected-names.txt" "$work/ardour-names.txt"; then
    fail "Ardour's parameter list differs from $expectations (< expected, > Ardour)"
fi
echo "Ardour lists the $(wc -l <"$work/ardour-names.txt") expected parameters by name"

[[ $(sox --i -V1 -s "$ardour") == $(sox --i -V1 -s "$host_render") ]] || fail "the renders differ in length"

# Ardour minus host after the ramps; stat's figures scaled to millionths of full scale.
difference=$(sox -V1 -m -v 1 "$ardour" -v -1 "$host_render" -n trim "$settle_seconds" stat -s 2147.483647 2>&1)
max=$(awk '/^Maximum amplitude/ { max = $3; n++ } /^Minimum amplitude/ { min = -$3; n++ }
           END { if (n == 2) printf "%.3g", (max > min ? max : min) / 1e6 + 0 }' <<<"$difference")
[[ -n $max ]] || fail "sox could not compare the renders: $difference"
echo "max |Ardour - mirvel_host| after ${settle_seconds} s: $max (tolerance $tolerance)"
awk -v max="$max" -v tolerance="$tolerance" 'BEGIN { exit !(max <= tolerance) }' || fail "the renders differ"
echo "PASS: Ardour renders like mirvel_host"
