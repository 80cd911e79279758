#!/bin/sh
# Builds the Windows zip from an existing Windows build folder, unpacks it
# into a throw-away folder and runs the program there under Wine.
#   test-zip.sh BUILD_DIR CPACK VERSION_TEXT WINE_RUN
# Exit 77 (skipped) when unzip or cpack is not at hand.
set -eu
build=${1:?usage: test-zip.sh BUILD_DIR CPACK VERSION_TEXT WINE_RUN}
cpack=$2
version=$3
wine_run=$4

for tool in unzip "$cpack"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "skipped: $tool not found"
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyrun-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G ZIP"
fi
set -- "$work"/out/*.zip
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "expected one .zip in $work/out, found: $*"
fi
zip=$1
name=$(basename "$zip" .zip)
echo "package: $name.zip"
case $name in
    "tallyrun-${version%% *}-windows-x86_64") ;;
    *) fail "the zip is named $name, not for release ${version%% *}" ;;
esac

unzip -q "$zip" -d "$work/unpacked"
folder=$work/unpacked/$name
for file in tallyrun.exe README.md manual.md examples/TALLYRUN.CFG examples/TALLYRUN.MSG examples/POINTPL.352; do
    [ -f "$folder/$file" ] || fail "no $file in the zip's folder $name"
done
if unzip -Z1 "$zip" | grep -v "^$name/"; then
    fail "files outside the folder $name"
fi

# The program as unpacked, by itself: no DLL beside it.
out=$("$wine_run" "$folder/tallyrun.exe" --version | tr -d '\r') || fail "tallyrun.exe --version ended with $?"
[ "$out" = "Tallyrun $version" ] || fail "tallyrun.exe --version printed '$out'"
echo "ok: unpacked $name.zip, tallyrun.exe --version prints '$out'"
