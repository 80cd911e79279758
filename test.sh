#!/bin/sh
# Builds Tallyrun with its tests and runs the whole suite.
#   BUILD_DIR   build folder (default: build)
#   CMAKE_ARGS  extra configure options, e.g. -DENABLE_SANITIZER_ADDRESS=ON
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/build}
generator=
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# shellcheck disable=SC2086
cmake -S "$here" -B "$build" $generator $CMAKE_ARGS
cmake --build "$build" --parallel
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)"
