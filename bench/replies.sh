#!/usr/bin/env bash
# The report of the answers (--replies) over a made-up round and netmail
# directory (bench/generate-replies.py): wall time and peak memory of
# REPEAT runs at each size, to show that it stays well under a second at a
# round of 5000 nodes and 10 000 messages, and that its memory does not
# grow with the directory, nor with the rounds of the record before the
# last one. bench/README.md explains the figures.
#
#   bench/replies.sh [TALLYRUN_BINARY]
#
#   BENCH_DIR  where the directories are generated (default:
#              /tmp/tallyrun-bench-replies)
#   SIZES      "nodes:messages" pairs (default: "5000:10000 5000:40000")
#   RECORD_SIZES  lines of the record, the last round of 5000 nodes and
#              earlier rounds before it, with 10 000 messages (default:
#              "10000 100000 1000000"; empty: none)
#   REPEAT     timed runs per size (default: 5)
#   CC         C compiler for the stopwatch (default: cc)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
program=${1:-${TALLYRUN:-$repo/build/src/tallyrun}}
bench=${BENCH_DIR:-/tmp/tallyrun-bench-replies}
sizes=${SIZES:-"5000:10000 5000:40000"}
record_sizes=${RECORD_SIZES-"10000 100000 1000000"}
repeat=${REPEAT:-5}
[ -x "$program" ] || { echo "bench: no program at $program" >&2; exit 2; }
mkdir -p "$bench/tools"
${CC:-cc} -O2 -o "$bench/tools/stopwatch" "$here/stopwatch.c"

# Times REPEAT runs of --replies in the directory and prints one row: the
# first two columns as given, then min, median and max wall time and the
# peak memory. The last line of the report is checked once: every answer
# is found.
measure() {
    local dir=$1 nodes=$2 messages=$3 first=$4 second=$5
    last=$(cd "$dir" && "$program" --replies | tail -n 1)
    expected="$(( nodes < messages - nodes ? nodes : messages - nodes )) of $nodes nodes answered."
    [ "$last" = "$expected" ] || { echo "bench: FAILED: \"$last\", not \"$expected\"" >&2; exit 1; }
    walls=()
    peak=0
    for _ in $(seq "$repeat"); do
        (cd "$dir" && "$bench/tools/stopwatch" "$bench/result" "$program" --replies >/dev/null)
        read -r wall _user _system kib code <"$bench/result"
        [ "$code" = 0 ] || { echo "bench: FAILED: exit code $code" >&2; exit 1; }
        walls+=("$wall")
        (( kib > peak )) && peak=$kib
    done
    sorted=$(printf '%s\n' "${walls[@]}" | sort -n)
    min=$(echo "$sorted" | head -n 1)
    max=$(echo "$sorted" | tail -n 1)
    median=$(echo "$sorted" | sed -n "$(( (repeat + 1) / 2 ))p")
    printf '%-8s %-9s %10.1f %10.1f %10.1f %10s\n' "$first" "$second" \
        "$(echo "$min / 1000000" | bc -l)" "$(echo "$median / 1000000" | bc -l)" \
        "$(echo "$max / 1000000" | bc -l)" "$peak"
}

printf '%-8s %-9s %10s %10s %10s %10s\n' nodes messages "min ms" "median ms" "max ms" "peak KiB"
for size in $sizes; do
    nodes=${size%%:*}
    messages=${size##*:}
    dir=$bench/r$nodes-m$messages
    if [ ! -d "$dir/netmail" ]; then
        echo "bench: generating $dir" >&2
        "$here/generate-replies.py" "$dir" --nodes "$nodes" --messages "$messages"
    fi
    measure "$dir" "$nodes" "$messages" "$nodes" "$messages"
done

if [ -n "$record_sizes" ]; then
    echo
    printf '%-8s %-9s %10s %10s %10s %10s\n' nodes "record" "min ms" "median ms" "max ms" "peak KiB"
    for lines in $record_sizes; do
        dir=$bench/record$lines
        if [ ! -d "$dir/netmail" ]; then
            echo "bench: generating $dir" >&2
            "$here/generate-replies.py" "$dir" --nodes 5000 --messages 10000 --record-lines "$lines"
        fi
        measure "$dir" 5000 10000 5000 "$lines"
    done
fi
