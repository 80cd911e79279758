#!/bin/sh
# Runs a Windows program under Wine for the tests of a MinGW build:
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
# Wine's own messages are off (WINEDEBUG=-all) and its prefix is a private
# one, TALLYRUN_WINEPREFIX (set by the build), else wine-prefix beside the
# program's folder, made at the first run. TALLYRUN_WINE names Wine when
# it is not /usr/lib/wine/wine64 or on PATH.
set -eu
if [ -z "${WINEPREFIX:-}" ]; then
    if [ -n "${TALLYRUN_WINEPREFIX:-}" ]; then
        WINEPREFIX=$TALLYRUN_WINEPREFIX
    else
        WINEPREFIX=$(cd "$(dirname "$1")/.." && pwd)/wine-prefix
    fi
fi
export WINEPREFIX
export WINEDEBUG=-all
wine=${TALLYRUN_WINE:-}
if [ -z "$wine" ]; then
    if [ -x /usr/lib/wine/wine64 ]; then
        wine=/usr/lib/wine/wine64
    else
        wine=$(command -v wine64 || command -v wine)
    fi
fi
exec "$wine" "$@"
