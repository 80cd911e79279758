#!/bin/sh
# The README's install after ./example.sh: the example builds only the
# program's target, and `cmake --install` after it must still find the
# manual page. Runs exactly those two commands on a fresh build folder:
#   test-install-after-example.sh SOURCE_DIR
# The folder is configured first with a build type that compiles quickly
# and without the tests; ./example.sh keeps the settings it finds there.
set -eu
source_dir=${1:?usage: test-install-after-example.sh SOURCE_DIR}

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyrun-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

build=$work/build
prefix=$work/P
generator=
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# shellcheck disable=SC2086
cmake -S "$source_dir" -B "$build" $generator -DCMAKE_BUILD_TYPE=Debug -DTALLYRUN_BUILD_TESTS=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }

BUILD_DIR=$build WORK_DIR=$work/example "$source_dir/example.sh" >"$work/example.log" 2>&1 \
    || { cat "$work/example.log"; fail "./example.sh"; }
status=0
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/install.log"
    fail "cmake --install build --prefix P ended with $status"
fi

[ -x "$prefix/bin/tallyrun" ] || fail "no P/bin/tallyrun"
"$prefix/bin/tallyrun" --version >/dev/null || fail "P/bin/tallyrun --version ended with $?"
if [ -f "$prefix/share/man/man1/tallyrun.1.gz" ]; then
    gzip -dc "$prefix/share/man/man1/tallyrun.1.gz" | grep -q '^\.TH TALLYRUN 1 ' || fail "the manual page is no tallyrun(1)"
elif [ -f "$prefix/share/man/man1/tallyrun.1" ]; then
    grep -q '^\.TH TALLYRUN 1 ' "$prefix/share/man/man1/tallyrun.1" || fail "the manual page is no tallyrun(1)"
else
    fail "no manual page under P/share/man/man1"
fi
[ -f "$prefix/share/doc/tallyrun/examples/TALLYRUN.CFG" ] || fail "no examples under P/share/doc/tallyrun"
echo "ok: ./example.sh, then cmake --install, left P/bin/tallyrun and its manual page"
