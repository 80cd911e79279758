#!/usr/bin/env bash
# Benchmarks of Tallyrun over made-up regions, in both modes, against the
# physical limit: the same message files with the same bytes created by
# open, write and close (bench/limit.c), the same forced to the disk once
# at the end as the program forces its messages, and the ways of the
# program's own guarantees (never a half-written file under a message name,
# never one replaced, a record line per message), each with that one sync
# and the record of the round appended line by line: an unnamed file
# linked under its name as the program links it (the fair limit, whose
# ratio the targets are set against), the same linked through /proc/self/fd
# (the program's way without the privilege of AT_EMPTY_PATH) and a hidden
# temporary renamed to it (the way where there are no unnamed files). The program
# and the limits run interleaved, in turns whose order rotates, into a freshly
# emptied netmail directory each time, so that a drift of the machine lands
# on all alike.
# Every timed run's messages are checked against a reference run. At the
# end: min, median and max of each, their ratios, the cost per message and
# how it grows. bench/README.md explains the figures.
#
#   bench/run.sh [TALLYRUN_BINARY]             the program against the limit
#   bench/run.sh --compare OLD_BINARY NEW_BINARY
#                                              two programs and the limit
#
#   TALLYRUN   the program when none is named (default: build/src/tallyrun,
#              else tallyrun on PATH)
#   BENCH_DIR  where the regions are generated and the runs write (default:
#              /tmp/tallyrun-bench); it should be on the netmail file system
#   SIZES      nodelist lines of the regions (default: "1000 10000 60000")
#   MODES      default: "pointlist segment"
#   REPEAT     timed runs of each command per region and mode (default: 5)
#   WITH_CP    1: time cp -R of the reference as well, the old yardstick
#   TERMINAL   0: leave out the runs with the console a pseudo-terminal
#              (default 1: each program also runs so, as PROGRAM@tty)
#   LIMITS     the limits to run (default: "limit limit-sync limit-unnamed
#              limit-proc limit-hidden"); e.g. "limit-unnamed" alone, for
#              more runs of the program against the fair limit in the time
#   CC         C compiler for the limit and the stopwatch (default: cc)
set -euo pipefail
trap 'echo "bench: stopped by a failure at line $LINENO" >&2' ERR

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

usage() {
    sed -n '/^#   bench/,/^#   CC/p' "$0" | sed 's/^#//' >&2
    exit 2
}

programs=()
labels=()
case "${1:-}" in
    -h | --help) usage ;;
    --compare)
        [ $# -eq 3 ] || usage
        programs=("$2" "$3")
        labels=(old new)
        ;;
    -*) usage ;;
    *)
        [ $# -le 1 ] || usage
        binary=${1:-${TALLYRUN:-}}
        if [ -z "$binary" ]; then
            if [ -x "$repo/build/src/tallyrun" ]; then
                binary=$repo/build/src/tallyrun
            else
                binary=$(command -v tallyrun || true)
            fi
        fi
        programs=("$binary")
        labels=(tallyrun)
        ;;
esac
for k in "${!programs[@]}"; do
    if [ -z "${programs[$k]}" ] || [ ! -f "${programs[$k]}" ] || [ ! -x "${programs[$k]}" ]; then
        echo "bench: no tallyrun program found at '${programs[$k]}'; build it (./test.sh) or name it" >&2
        exit 2
    fi
    programs[k]=$(cd "$(dirname "${programs[$k]}")" && pwd)/$(basename "${programs[$k]}")
done

work=${BENCH_DIR:-${TMPDIR:-/tmp}/tallyrun-bench}
sizes=${SIZES:-1000 10000 60000}
modes=${MODES:-pointlist segment}
repeat=${REPEAT:-5}
with_cp=${WITH_CP:-0}
terminal=${TERMINAL:-1}
limits=${LIMITS-limit limit-sync limit-unnamed limit-proc limit-hidden}
for size in $sizes; do
    case $size in '' | *[!0-9]*) echo "bench: SIZES must be numbers of lines, not '$size'" >&2; exit 2 ;; esac
done
for mode in $modes; do
    case $mode in pointlist | segment) ;; *) echo "bench: MODES are pointlist and segment, not '$mode'" >&2; exit 2 ;; esac
done
case $repeat in '' | *[!0-9]* | 0) echo "bench: REPEAT must be a number above 0" >&2; exit 2 ;; esac
for limit in $limits; do
    case $limit in
        limit | limit-sync | limit-unnamed | limit-proc | limit-hidden) ;;
        *) echo "bench: LIMITS: no limit is called $limit" >&2; exit 2 ;;
    esac
done

mkdir -p "$work/tools"
work=$(cd "$work" && pwd)
tools=$work/tools
results=$work/results.tsv
for tool in limit stopwatch; do
    if ! "${CC:-cc}" -O2 -std=c11 -Wall -Wextra -o "$tools/$tool" "$here/$tool.c"; then
        echo "bench: cannot build $tool with ${CC:-cc}" >&2
        exit 2
    fi
done

load() { cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo 0; }

# A run's netmail directory: new and empty, with all that the file system
# still owed for the last run (journal, freed blocks) written out first.
fresh_netmail() {
    rm -rf netmail
    # Each run appends its round to the record beside it; without this the
    # record would grow by a region's lines with every run.
    rm -f TALLYRUN.RND
    mkdir netmail
    sync -f netmail 2>/dev/null || sync
}

fail() {
    echo >&2
    echo "bench: FAILED: $*" >&2
    exit 1
}

program_arguments() {
    case $1 in
        pointlist) mode_args=(-a "$include" p=POINTPL.123) ;;
        segment) mode_args=(-a "$include" 'e=-30,seg/PT?????.PNT') ;;
    esac
}

# timed LABEL KIND: one run of that command under the stopwatch into a fresh
# netmail directory, checked; KIND "timed" appends its line to the results,
# "warm-up" does not.
timed() {
    local label=$1 kind=$2 k code wall user sys peak
    fresh_netmail
    case $label in
        limit) "$tools/stopwatch" --ready "$work/time.txt" "$tools/limit" ref-0 netmail >"$work/out.txt" 2>&1 ;;
        limit-sync)
            "$tools/stopwatch" --ready "$work/time.txt" "$tools/limit" --sync ref-0 netmail >"$work/out.txt" 2>&1
            ;;
        limit-unnamed | limit-proc | limit-hidden)
            # With the record of the round that the program keeps, line by
            # line as it publishes its messages.
            "$tools/stopwatch" --ready "$work/time.txt" "$tools/limit" --sync --way "${label#limit-}" \
                --record ref-0.rnd ref-0 netmail >"$work/out.txt" 2>&1
            ;;
        cp) "$tools/stopwatch" "$work/time.txt" cp -R ref-0/. netmail/ >"$work/out.txt" 2>&1 ;;
        *@tty)
            # The console a pseudo-terminal, as when the program is run by hand.
            for k in "${!labels[@]}"; do [ "${labels[$k]}@tty" = "$label" ] && break; done
            "$tools/stopwatch" --pty "$work/time.txt" "${programs[$k]}" "${mode_args[@]}" >"$work/out.txt" 2>&1
            ;;
        *)
            for k in "${!labels[@]}"; do [ "${labels[$k]}" = "$label" ] && break; done
            "$tools/stopwatch" "$work/time.txt" "${programs[$k]}" "${mode_args[@]}" >"$work/out.txt" 2>&1
            ;;
    esac
    read -r wall user sys peak code <"$work/time.txt"
    local where="$label, $size lines, $mode mode, $kind run"
    [ "$kind" = warm-up ] || where+=" $((run + 1))"
    case $label in
        limit | limit-sync | limit-unnamed | limit-proc | limit-hidden | cp)
            [ "$code" = 0 ] || fail "$where ended with exit code $code: $(tail -n 1 "$work/out.txt")"
            python3 "$here/check-run.py" compare ref-0 netmail 2>"$work/check.txt" ||
                fail "$where: $(cat "$work/check.txt")"
            ;;
        *)
            [ "$code" = "${reference_code[$k]}" ] ||
                fail "$where ended with exit code $code, its reference run with ${reference_code[$k]}: $(grep -v '^$' "$work/out.txt" | tail -n 1)"
            python3 "$here/check-run.py" compare "ref-$k" netmail "ref-$k.txt" "$work/out.txt" 2>"$work/check.txt" ||
                fail "$where: $(cat "$work/check.txt")"
            ;;
    esac
    if [ "$kind" = timed ]; then
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$mode" "$label" "$run" \
            "$wall" "$user" "$sys" "$peak" "$code" "$messages" "$bytes" "$(load)" >>"$results"
        printf . >&2
    fi
}

echo "bench: $(date -u '+%Y-%m-%d %H:%M UTC'), regions in $work"
for k in "${!programs[@]}"; do
    echo "bench: ${labels[$k]}: ${programs[$k]} ($("${programs[$k]}" --version 2>&1 | head -n 1 || true))"
done
echo "bench: machine: $(nproc) processors, $(grep -m 1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//'), $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
echo "bench: file system: $(findmnt -n -o SOURCE,FSTYPE,OPTIONS -T "$work" 2>/dev/null || stat -f -c %T "$work")"
echo "bench: load at start: $(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null)"
echo "bench: $repeat timed runs of each command per region and mode, interleaved, order rotated"

: >"$results"
for ((run = 0; run < 5; run++)); do
    "$tools/stopwatch" "$work/time.txt" true
    read -r wall user sys peak code <"$work/time.txt"
    printf '0\t-\tstart\t%s\t%s\t%s\t%s\t%s\t%s\t0\t0\t%s\n' "$run" "$wall" "$user" "$sys" "$peak" "$code" "$(load)" >>"$results"
done

for size in $sizes; do
    region=$work/region-$size
    python3 "$here/generate-region.py" "$region" --lines "$size" | sed 's/^/bench: /'
    cd "$region"
    read -r include <include-nets
    for mode in $modes; do
        program_arguments "$mode"
        printf 'bench: %s lines, %s mode: ' "$size" "$mode" >&2
        # The reference runs, untimed: each program's messages, checked
        # against its own console report; they also bring the lists into
        # the page cache for the timed runs.
        rm -rf ref-*
        reference_code=()
        for k in "${!programs[@]}"; do
            fresh_netmail
            code=0
            "${programs[$k]}" "${mode_args[@]}" >"ref-$k.txt" 2>&1 || code=$?
            case $code in
                0 | 1 | 5) ;;
                *) fail "${labels[$k]}, $size lines, $mode mode, reference run ended with exit code $code: $(grep -v '^$' "ref-$k.txt" | tail -n 1)" ;;
            esac
            reference_code[k]=$code
            python3 "$here/check-run.py" reference netmail "ref-$k.txt" >"$work/check.txt" 2>&1 ||
                fail "${labels[$k]}, $size lines, $mode mode, reference run: $(cat "$work/check.txt")"
            mv netmail "ref-$k"
            # The record of the round that it wrote beside the messages:
            # the fair limit writes the same lines.
            if [ -f TALLYRUN.RND ]; then mv TALLYRUN.RND "ref-$k.rnd"; else : >"ref-$k.rnd"; fi
            # The reference is the messages; the MSGID serial store that
            # the run keeps beside them is none.
            rm -f "ref-$k/.tallyrun.seq"
        done
        messages=$(find ref-0 -type f | wc -l)
        bytes=$(find ref-0 -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}')
        printf '%s messages; ' "$messages" >&2
        if [ "${#programs[@]}" -eq 2 ] &&
            ! python3 "$here/check-run.py" compare ref-0 ref-1 ref-0.txt ref-1.txt 2>"$work/check.txt"; then
            printf '\nbench: NOTE: old and new write different messages, each is checked against its own: %s\n' \
                "$(cat "$work/check.txt")" >&2
        fi
        # shellcheck disable=SC2206 # the limits' names are words
        commands=("${labels[@]}" $limits)
        if [ "$terminal" = 1 ]; then
            for label in "${labels[@]}"; do commands+=("$label@tty"); done
        fi
        if [ "$with_cp" = 1 ]; then commands+=(cp); fi
        # One round that counts for nothing, so that the first timed run
        # finds the same caches as every later one; it is checked all the same.
        run=-1
        for label in "${commands[@]}"; do
            timed "$label" warm-up
        done
        count=${#commands[@]}
        for ((run = 0; run < repeat; run++)); do
            for ((i = 0; i < count; i++)); do
                timed "${commands[$(((run + i) % count))]}" timed
            done
        done
        echo " done" >&2
        # The last run's record too: a region measured again, or run by
        # hand, would otherwise begin with a round already in its record.
        rm -rf ref-* netmail TALLYRUN.RND
    done
    cd "$work"
done

echo "bench: load at end: $(cut -d ' ' -f 1-3 /proc/loadavg 2>/dev/null)"
echo "bench: every run's lines are in $results"
echo
python3 "$here/figures.py" "$results"
