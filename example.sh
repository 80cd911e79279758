#!/bin/sh
# Builds Tallyrun and runs it on the made-up example net of examples/.
#   ./example.sh            pointlist mode: each node is sent the points that
#                           the pointlist holds for it (the main job)
#   ./example.sh segments   segment-file mode: each node is sent its own
#                           point segment file
#   ./example.sh [segments] --dry-run
#                           the same run without writing anything: what would
#                           be sent, and the check of the lists
# The example is copied into a fresh work folder first (WORK_DIR, default
# out/example), so examples/ stays as it is; the messages are written into
# its netmail folder. A dry run writes nothing, so it needs no fresh copy:
# it runs in the work folder as the last run left it, messages and all
# (and makes the folder only when there is none). BUILD_DIR is the build
# folder, as for ./test.sh; TALLYRUN names a program built already, and
# then nothing is built.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${BUILD_DIR:-$here/build}
work=${WORK_DIR:-$here/out/example}
mode=pointlist
dry_run=
for word in "$@"; do
    case $word in
        --dry-run) dry_run=--dry-run ;;
        *) mode=$word ;;
    esac
done

case $mode in
    pointlist) set -- ;;
    segments) set -- -p b=SEGMENT.MSG "r=Your point segment %l" ;;
    *) echo "usage: $0 [pointlist|segments] [--dry-run]" >&2; exit 2 ;;
esac
if [ -n "$dry_run" ]; then set -- "$dry_run" "$@"; fi

program=${TALLYRUN:-}
if [ -z "$program" ]; then
    echo "Building Tallyrun in $build (the first build takes a while) ..."
    generator=
    if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
    # shellcheck disable=SC2086
    cmake -S "$here" -B "$build" $generator >/dev/null
    cmake --build "$build" --target tallyrun >/dev/null
    program=$build/src/tallyrun
    echo "Built $program."
fi

if [ -z "$dry_run" ] || [ ! -d "$work" ]; then
    rm -rf "$work"
    mkdir -p "$work/netmail"
    # The example's own files only: examples/.gitattributes is the
    # repository's, not the net's.
    cp -R "$here"/examples/* "$work/"
    # The nodes sent in their point segment files 40 days ago, node 7 only
    # 3 days ago: with e=-30,... in TALLYRUN.CFG node 7 is on the recent
    # list and is not asked again.
    touch -d '40 days ago' "$work"/segments/*
    touch -d '3 days ago' "$work/segments/PNT00007.TXT"
fi

cd "$work"
status=0
"$program" "$@" || status=$?

if [ -n "$dry_run" ]; then
    echo "Exit code $status. Tallyrun wrote nothing into $work."
    exit "$status"
fi
echo "Exit code $status. The messages are in $work/netmail:"
echo "  $(cd "$work/netmail" && ls | sort -n | tr '\n' ' ')"
first=$(cd "$work/netmail" && ls | sort -n | head -n 1)
if [ -n "$first" ]; then
    echo "To read one (its text follows the 190-byte header; kludge lines show with @):"
    printf '  %s\n' "tail -c +191 $work/netmail/$first | tr -d '\r' | tr '\001\000' '@\n'"
fi
exit "$status"
