#!/usr/bin/env bash
# Runs a Windows program under Wine with a Wine prefix of its own, made on first
# use:  wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No offers to install Wine's .NET and HTML engines.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

if [[ ! -f $WINEPREFIX/.mirvel-ready ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [[ ! -f $WINEPREFIX/.mirvel-ready ]]; then
            wineboot -i >/dev/null 2>&1
            wineserver -w
            touch "$WINEPREFIX/.mirvel-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

exec wine "$@"
