#!/usr/bin/env bash
# Runs pluginval on a bundle: run-pluginval.sh PLUGINVAL BUNDLE [pluginval options...]
# Its editor tests open windows, so it needs a display (run_ctest's xvfb-run);
# without one it is skipped (77) rather than left to crash.
set -uo pipefail

pluginval=$1 bundle=$2
shift 2

if [[ -z ${DISPLAY:-} ]]; then
    echo "SKIP pluginval: no display for its editor tests (run under xvfb-run -a)"
    exit 77
fi

"$pluginval" "$@" --validate "$bundle"
status=$?
((status == 0)) && echo "pluginval passed $bundle" || echo "pluginval FAILED $bundle (exit $status; see the !!! lines above)"
exit $status
