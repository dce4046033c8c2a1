#!/usr/bin/env bash
# The Windows stage: cross-builds with tools/build-windows.sh, then under Wine
# (on a virtual display) runs the unit tests and the host's tests through ctest,
# Steinberg's validator on the bundle (when ../shared/vendor/vst3sdk-3.7.14 is
# there), compares the bundle's renders with the Linux bundle's, renders the
# editor with the snapshot tool, and checks that every binary imports only
# Windows' own DLLs. Ends with one line "windows stage: N passed, N failed (T s)".
#   tools/test-windows.sh [BUILD_DIR]      (default: build-windows/)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}

# One virtual display for everything that runs under Wine: the Wine server keeps
# the display it was started with, and windows need one.
if [[ -z ${MIRVEL_WINDOWS_DISPLAY:-} ]]; then
    MIRVEL_WINDOWS_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

started=$SECONDS
passed=0
failed=0
check() {
    local ok=$1
    shift
    if ((ok)); then
        echo "PASS $*"
        passed=$((passed + 1))
    else
        echo "FAIL $*"
        failed=$((failed + 1))
    fi
}
finish() {
    echo "windows stage: $passed passed, $failed failed ($((SECONDS - started)) s)"
    ((failed == 0))
    exit
}

if ! "$root/tools/build-windows.sh" "$build"; then
    check 0 "Windows cross-build"
    finish
fi

export WINEPREFIX=$build/wine WINEDEBUG=-all
wine_run() { "$root/cmake/wine-run.sh" "$WINEPREFIX" "$@"; }
# A Wine server of this prefix left from a run without this display would be reused.
wineserver -k 2>/dev/null
wineserver -w

bundle=$build/builds/MIRVEL_artefacts/Release/VST3/MIRVEL.vst3
binary=$bundle/Contents/x86_64-win/MIRVEL.vst3

echo "--- imports"
# Everything but Windows' own DLLs is linked in statically.
system_dlls=(advapi32 comctl32 comdlg32 crypt32 d2d1 d3d11 dwrite dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32
             opengl32 rpcrt4 setupapi shell32 shlwapi user32 version wininet winmm ws2_32 wsock32)
is_system_dll() {
    local name
    for name in "${system_dlls[@]}"; do
        [[ $1 == "$name.dll" ]] && return 0
    done
    return 1
}
for file in "$binary" "$build"/tests/*.exe "$build"/tools/*/*.exe; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    foreign=""
    for dll in $dlls; do
        is_system_dll "$dll" || foreign+=" $dll"
    done
    check "$([[ -n $dlls && -z $foreign ]] && echo 1 || echo 0)" \
        "imports of ${file#"$build"/}: $(echo $dlls)${foreign:+ (not a system DLL:$foreign)}"
done

echo "--- ctest under Wine"
log=$build/ctest-windows.log
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" 2>&1 | tee "$log"
summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    # With a display every test really runs: a skipped one counts as failed.
    skipped=$(grep -c -F '***Skipped' "$log")
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1] - skipped))
    failed=$((failed + BASH_REMATCH[1] + skipped))
else
    check 0 "ctest gave no summary"
fi

echo "--- Steinberg validator"
sdk=${MIRVEL_VST3_SDK:-$root/../shared/vendor/vst3sdk-3.7.14}
if [[ -d $sdk && -e $build/validator.exe ]]; then
    wine_run "$build/validator.exe" -e "Z:$bundle" >"$build/validator.log" 2>&1
    status=$?
    result=$(grep -E '^Result: ' "$build/validator.log" | tail -n 1)
    check "$([[ $status == 0 && $result == *" 0 tests failed"* ]] && echo 1 || echo 0)" \
        "validator -e MIRVEL.vst3: ${result:-no result (exit $status), see $build/validator.log}"
else
    echo "SKIP Steinberg validator: no VST3 SDK at $sdk"
fi

echo "--- renders against Linux"
# The same test programme through every factory program, by our host on each
# platform; the Linux build is the release stage's.
linux=$root/build
if "$root/tools/build.sh" "$linux" -DCMAKE_BUILD_TYPE=Release -- mirvel_host >"$build/linux-host.log" 2>&1; then
    renders=$build/renders
    mkdir -p "$renders"
    for program in 0 1 2 3 4 5; do
        "$linux/tools/host/mirvel_host" run "$linux/builds/MIRVEL_artefacts/Release/VST3/MIRVEL.vst3" \
            --program "$program" --output "$renders/linux-$program.wav" >/dev/null
        wine_run "$build/tools/host/mirvel_host.exe" run "Z:$binary" \
            --program "$program" --output "Z:$renders/windows-$program.wav" >/dev/null
        if cmp -s "$renders/linux-$program.wav" "$renders/windows-$program.wav"; then
            check 1 "program $program renders bit-identical to Linux"
        else
            differing=$(cmp -l "$renders/linux-$program.wav" "$renders/windows-$program.wav" 2>&1 | wc -l)
            check 0 "program $program renders differently from Linux ($differing bytes differ, see $renders)"
        fi
    done
else
    check 0 "Linux host build for the render comparison (see $build/linux-host.log)"
fi

echo "--- editor snapshot"
snapshots=$build/snapshots
wine_run "$build/tools/snapshot/mirvel_snapshot.exe" "Z:$snapshots" >"$build/snapshot.log" 2>&1
status=$?
check "$([[ $status == 0 && -s $snapshots/01-default@1x.png ]] && echo 1 || echo 0)" \
    "snapshot tool renders the editor under Wine to $snapshots (exit $status)"

wineserver -k 2>/dev/null
finish
