#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs the whole test suite:
#   release   GCC Release build: unit tests, allocation tests, the VST3 bundle
#             loaded by our test host (its editor under Xvfb), benchmarks built;
#             Steinberg's validator, pluginval and Ardour on the bundle when
#             ../shared has them
#   realtime  clang RealtimeSanitizer: the audio path under host traffic
#   thread    clang ThreadSanitizer: the cross-thread tests
#   address   clang AddressSanitizer + UBSan: all unit tests, then the state fuzzer
#   windows   MinGW-w64 cross-build tested under Wine (tools/test-windows.sh)
#   juce8     GCC Release build against the JUCE 8 tree in MIRVEL_JUCE8_DIR: every
#             test, the host-level ones on its own bundle (skipped when unset)
# MIRVEL_TEST_STAGES picks stages (default: all); MIRVEL_FUZZ_SECONDS the fuzz time.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
stages=${MIRVEL_TEST_STAGES:-"release realtime thread address juce8 windows"}
fuzz_seconds=${MIRVEL_FUZZ_SECONDS:-60}

"$root/tools/setup-debian.sh" --checks --windows || exit 1

passed=0
failed=0
failed_stages=()

# Runs ctest in a build folder under a virtual display and adds up its counts.
run_ctest() {
    local stage=$1 dir=$2
    shift 2
    local log="$dir/ctest-$stage.log"
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)" "$@" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    local summary
    summary=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
        failed=$((failed + BASH_REMATCH[1]))
        passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    fi
    ((status == 0)) || failed_stages+=("$stage")
}

# Steinberg's validator, pluginval and Ardour check each Linux bundle when the
# folder beside the project has them (tools/build-checkers.sh; built once, cached).
if ! checkers=$("$root/tools/build-checkers.sh"); then
    failed_stages+=("checkers (build)")
    failed=$((failed + 1))
fi
mapfile -t bundle_check_options <<<"$checkers"

build_or_fail() {
    local stage=$1
    shift
    if ! "$root/tools/build.sh" "$@"; then
        failed_stages+=("$stage (build)")
        failed=$((failed + 1))
        return 1
    fi
}

clang=(-DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 -DCMAKE_BUILD_TYPE=RelWithDebInfo
       -DMIRVEL_BUILD_BENCHMARKS=OFF -DMIRVEL_BUILD_TOOLS=OFF)

for stage in $stages; do
    echo "=== $stage ==="
    case $stage in
        release)
            build_or_fail release "$root/build" -DCMAKE_BUILD_TYPE=Release "${bundle_check_options[@]}" \
                && run_ctest release "$root/build"
            ;;
        realtime)
            build_or_fail realtime "$root/build-rtsan" "${clang[@]}" -DMIRVEL_SANITIZER=realtime -- mirvel_tests \
                && RTSAN_OPTIONS=halt_on_error=1 run_ctest realtime "$root/build-rtsan" -R 'Realtime'
            ;;
        thread)
            build_or_fail thread "$root/build-tsan" "${clang[@]}" -DMIRVEL_SANITIZER=thread -- mirvel_tests \
                && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
                   run_ctest thread "$root/build-tsan" -R 'Concurrency|EditorStress'
            ;;
        address)
            build_or_fail address "$root/build-asan" "${clang[@]}" -DMIRVEL_SANITIZER=address \
                -DMIRVEL_FUZZ_SECONDS="$fuzz_seconds" -- mirvel_tests mirvel_state_fuzzer mirvel_state_corpus \
                && ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1" \
                   run_ctest address "$root/build-asan"
            ;;
        juce8)
            if [[ -z ${MIRVEL_JUCE8_DIR:-} ]]; then
                echo "juce8: skipped, MIRVEL_JUCE8_DIR is not set (the JUCE 8.0.12 tree to build against)"
            elif [[ ! -f $MIRVEL_JUCE8_DIR/CMakeLists.txt ]]; then
                echo "juce8: MIRVEL_JUCE8_DIR=$MIRVEL_JUCE8_DIR is not a JUCE tree" >&2
                failed_stages+=("juce8 (no JUCE tree)")
                failed=$((failed + 1))
            else
                build_or_fail juce8 "$root/build-juce8" -DCMAKE_BUILD_TYPE=Release \
                    -DMIRVEL_JUCE_DIR="$(cd "$MIRVEL_JUCE8_DIR" && pwd)" "${bundle_check_options[@]}" \
                    && run_ctest juce8 "$root/build-juce8"
            fi
            ;;
        windows)
            # Cross-built with MinGW-w64 and tested under Wine; the script prints its own counts.
            mkdir -p "$root/build-windows"
            "$root/tools/test-windows.sh" "$root/build-windows" 2>&1 | tee "$root/build-windows/test-windows.log"
            status=${PIPESTATUS[0]}
            summary=$(tail -n 1 "$root/build-windows/test-windows.log")
            if [[ $summary =~ ^windows\ stage:\ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
                passed=$((passed + BASH_REMATCH[1]))
                failed=$((failed + BASH_REMATCH[2]))
            else
                failed=$((failed + 1))
            fi
            ((status == 0)) || failed_stages+=(windows)
            ;;
        *)
            echo "unknown stage '$stage'" >&2
            failed=$((failed + 1))
            ;;
    esac
done

echo
((${#failed_stages[@]})) && echo "failed stages: ${failed_stages[*]}"
echo "$passed passed, $failed failed"
((failed == 0 && ${#failed_stages[@]} == 0))
