#!/bin/sh
# Checks the functions that the built program takes from the system's
# libraries against what its build promises:
#   test-imports.sh BINARY without NAME...   none of the names is imported
#   test-imports.sh BINARY with NAME...      every name is (the check sees them)
# The portable POSIX build runs the first form with Linux's own calls; the
# Linux build the second with the same calls, so that a check which found
# nothing would fail there. Skipped (77) without nm.
set -eu
binary=$1
mode=$2
shift 2
command -v nm >/dev/null 2>&1 || { echo "nm is missing"; exit 77; }
imports=$(nm -D --undefined-only "$binary" | awk '{ sub(/@.*/, "", $2); print $2 }')
[ -n "$imports" ] || { echo "no imports read from $binary"; exit 1; }
status=0
for name in "$@"; do
    if printf '%s\n' "$imports" | grep -qx "$name"; then
        found=yes
    else
        found=no
    fi
    if [ "$mode" = without ] && [ "$found" = yes ]; then
        echo "$binary imports $name, which this build must not use"
        status=1
    elif [ "$mode" = with ] && [ "$found" = no ]; then
        echo "$binary does not import $name: the check would not see it"
        status=1
    fi
done
[ "$status" = 0 ] && echo "imports checked: $mode $*"
exit "$status"
