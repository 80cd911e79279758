#!/bin/sh
# Builds Tallyrun with its tests and runs the whole suite; at the end each
# test that was skipped is named with its reason.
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
summary=$build/Testing/test-sh-summary.txt
mkdir -p "$build/Testing"
status=0
{ ctest --test-dir "$build" --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" || echo "$?" >"$summary.status"; } \
    | tee "$summary"
if [ -f "$summary.status" ]; then
    status=$(cat "$summary.status")
    rm -f "$summary.status"
fi

# ctest lists the skipped tests ("  439 - Name (Skipped)"); their reasons are
# in the output it keeps of each test: a GoogleTest skip's message follows
# its "file:line: Skipped" line, a script's (exit 77) is its whole output.
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
if [ -n "$skipped" ]; then
    echo
    echo "Skipped tests and why:"
    printf '%s\n' "$skipped" | awk -v kept="$build/Testing/Temporary/LastTest.log" '
        { wanted[$0] = 1 }
        END {
            while ((getline line < kept) > 0) {
                if (line ~ /^[0-9]+\/[0-9]+ Test: /) {
                    name = line; sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
                    inside = 0; gtest = 0; taking = 0; reason = ""; whole = ""
                } else if (line == "<end of output>") {
                    if (name in wanted) {
                        text = gtest ? reason : whole
                        gsub(/\n+$/, "", text)
                        printf "  %s: %s\n", name, text == "" ? "(no reason given)" : text
                        delete wanted[name]
                    }
                    inside = 0
                } else if (line ~ /^Output:$/) {
                    inside = 1
                } else if (inside == 1 && line ~ /^-+$/) {
                    inside = 2
                } else if (inside == 2) {
                    if (line ~ /: Skipped$/) { gtest = 1; taking = 1; continue }
                    if (line ~ /^\[  SKIPPED \]/) taking = 0
                    if (gtest && taking) reason = reason (reason == "" ? "" : " ") line
                    if (line !~ /^Running main\(\)|^Note: Google Test filter|^\[/) whole = whole (whole == "" ? "" : " ") line
                }
            }
            for (n in wanted) printf "  %s: (its output was not found)\n", n
        }'
fi
exit "$status"
