#!/usr/bin/env bash
# The report of the answers (--replies) over a made-up round and netmail
# directory (bench/generate-replies.py): wall time and peak memory of
# REPEAT runs at each size, set beside the yardstick of merely reading the
# same files (bench/read-files.c: the record and every *.MSG of the
# directory, opened and read to their end), timed by the same stopwatch in
# turn with it; the ratio --replies / reading says how near the report
# comes to the speed of reading. It shows that the report stays well under
# a second at a round of 5000 nodes and 10 000 messages, and that its
# memory does not grow with the directory, nor with the rounds of the
# record before the last one, and little with the round's nodes.
# bench/README.md explains the figures.
#
#   bench/replies.sh [TALLYRUN_BINARY]
#
#   BENCH_DIR  where the directories are generated (default:
#              /tmp/tallyrun-bench-replies)
#   SIZES      "nodes:messages" pairs (default: "5000:10000 5000:40000
#              5000:100000 50000:100000")
#   RECORD_SIZES  lines of the record, the last round of 5000 nodes and
#              earlier rounds before it, with 10 000 messages (default:
#              "10000 100000 1000000"; empty: none)
#   REPEAT     timed runs per size (default: 5)
#   BASELINE   another tallyrun (an older build) timed in the same turns,
#              for a before and after (default: none)
#   CC         C compiler for the stopwatch and the yardstick (default: cc)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
program=${1:-${TALLYRUN:-$repo/build/src/tallyrun}}
bench=${BENCH_DIR:-/tmp/tallyrun-bench-replies}
sizes=${SIZES:-"5000:10000 5000:40000 5000:100000 50000:100000"}
record_sizes=${RECORD_SIZES-"10000 100000 1000000"}
repeat=${REPEAT:-5}
baseline=${BASELINE:-}
[ -x "$program" ] || { echo "bench: no program at $program" >&2; exit 2; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "bench: no baseline at $baseline" >&2; exit 2; }
mkdir -p "$bench/tools"
${CC:-cc} -O2 -o "$bench/tools/stopwatch" "$here/stopwatch.c"
${CC:-cc} -O2 -o "$bench/tools/read-files" "$here/read-files.c"

# One run under the stopwatch in the directory: appends its wall time (ns)
# to the list named and raises the peak named to its peak KiB.
timed() {
    local dir=$1 walls=$2 peak=$3
    shift 3
    (cd "$dir" && "$bench/tools/stopwatch" "$bench/result" "$@" >/dev/null)
    read -r wall _user _system kib code <"$bench/result"
    [ "$code" = 0 ] || { echo "bench: FAILED: exit code $code of $*" >&2; exit 1; }
    eval "$walls+=(\"\$wall\")"
    (( kib > ${!peak} )) && eval "$peak=\$kib"
    return 0
}

# The row of one program: the first two columns as given, then min,
# median and max wall time of the runs and the peak memory.
row() {
    local first=$1 second=$2 what=$3 peak=$4
    shift 4
    local sorted min max median
    sorted=$(printf '%s\n' "$@" | sort -n)
    min=$(echo "$sorted" | head -n 1)
    max=$(echo "$sorted" | tail -n 1)
    median=$(echo "$sorted" | sed -n "$(( ($# + 1) / 2 ))p")
    printf '%-8s %-9s %-9s %10.1f %10.1f %10.1f %10s\n' "$first" "$second" "$what" \
        "$(echo "$min / 1000000" | bc -l)" "$(echo "$median / 1000000" | bc -l)" \
        "$(echo "$max / 1000000" | bc -l)" "$peak"
}

# The median of the numbers given.
median_of() {
    printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

# Times REPEAT turns in the directory, each of them --replies, then the
# yardstick reading the same files, then the baseline when there is one,
# and prints a row for each with the ratio --replies / reading of the
# medians (and baseline / reading). The last line of each report is
# checked once: every answer is found.
measure() {
    local dir=$1 nodes=$2 messages=$3 first=$4 second=$5
    local expected="$(( nodes < messages - nodes ? nodes : messages - nodes )) of $nodes nodes answered."
    local candidate last
    for candidate in "$program" $baseline; do
        last=$(cd "$dir" && "$candidate" --replies | tail -n 1)
        [ "$last" = "$expected" ] || { echo "bench: FAILED: \"$last\", not \"$expected\"" >&2; exit 1; }
    done
    local record
    record=$(cd "$dir" && ls | grep -i '^tallyrun\.rnd$' | head -n 1)
    tallyrun_walls=() reading_walls=() baseline_walls=()
    tallyrun_peak=0 reading_peak=0 baseline_peak=0
    for _ in $(seq "$repeat"); do
        timed "$dir" tallyrun_walls tallyrun_peak "$program" --replies
        timed "$dir" reading_walls reading_peak "$bench/tools/read-files" "$record" netmail
        [ -z "$baseline" ] || timed "$dir" baseline_walls baseline_peak "$baseline" --replies
    done
    row "$first" "$second" tallyrun "$tallyrun_peak" "${tallyrun_walls[@]}"
    row "" "" reading "$reading_peak" "${reading_walls[@]}"
    [ -z "$baseline" ] || row "" "" baseline "$baseline_peak" "${baseline_walls[@]}"
    local reading
    reading=$(median_of "${reading_walls[@]}")
    printf '%-8s %-9s %-9s %10.2f' "" "" ratio "$(echo "$(median_of "${tallyrun_walls[@]}") / $reading" | bc -l)"
    [ -z "$baseline" ] || printf '   baseline/reading %.2f' "$(echo "$(median_of "${baseline_walls[@]}") / $reading" | bc -l)"
    printf '\n'
}

printf '%-8s %-9s %-9s %10s %10s %10s %10s\n' nodes messages "" "min ms" "median ms" "max ms" "peak KiB"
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
    printf '%-8s %-9s %-9s %10s %10s %10s %10s\n' nodes "record" "" "min ms" "median ms" "max ms" "peak KiB"
    for lines in $record_sizes; do
        dir=$bench/record$lines
        if [ ! -d "$dir/netmail" ]; then
            echo "bench: generating $dir" >&2
            "$here/generate-replies.py" "$dir" --nodes 5000 --messages 10000 --record-lines "$lines"
        fi
        measure "$dir" 5000 10000 5000 "$lines"
    done
fi
