#!/usr/bin/env bash
# Benchmarks of Tallyrun over made-up regions of 1 000, 10 000 and 60 000
# nodelist lines, in both modes. For every run it prints the messages
# written, messages per second, wall and CPU time and peak memory, beside the
# plain cost of creating the same message files with the same bytes (a copy
# of the output directory into an empty one) and the ratio of the two; at the
# end, how the cost grows with the nodelist. bench/README.md explains the
# figures.
#
#   bench/run.sh [TALLYRUN_BINARY]
#   TALLYRUN   the program (default: build/src/tallyrun, else tallyrun on PATH)
#   BENCH_DIR  where the regions are generated (default: /tmp/tallyrun-bench)
#   SIZES      nodelist lines of the regions (default: "1000 10000 60000")
#   REPEAT     runs of each measurement, the fastest counts (default: 3)
#   GNU_TIME   GNU time (default: /usr/bin/time, installed with apt-get when
#              missing and run as root); empty: bash's timing, no peak memory
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
binary=${1:-${TALLYRUN:-}}
if [ -z "$binary" ]; then
    if [ -x "$repo/build/src/tallyrun" ]; then
        binary=$repo/build/src/tallyrun
    else
        binary=$(command -v tallyrun || true)
    fi
fi
if [ -z "$binary" ] || [ ! -x "$binary" ]; then
    echo "bench: no tallyrun program found; build it (./test.sh) or name it: bench/run.sh PATH" >&2
    exit 2
fi
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=${BENCH_DIR:-${TMPDIR:-/tmp}/tallyrun-bench}
sizes=${SIZES:-1000 10000 60000}
repeat=${REPEAT:-3}

# GNU time gives CPU time and peak memory; install it where we may, else
# fall back to bash's own timing, which has no peak memory.
gnu_time=${GNU_TIME-/usr/bin/time}
if [ "$gnu_time" = /usr/bin/time ] && [ ! -x "$gnu_time" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "bench: installing GNU time"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time >/dev/null 2>&1 || true
fi
if [ -z "$gnu_time" ] || [ ! -x "$gnu_time" ] || ! "$gnu_time" -v true >/dev/null 2>&1; then
    gnu_time=
    echo "bench: GNU time (/usr/bin/time -v) not found: CPU time from bash, no peak memory"
fi

now_ns() { date +%s%N; }

# measure PREPARE COMMAND...: runs PREPARE (not timed), then COMMAND, REPEAT
# times; keeps the figures of the fastest run in wall_s, cpu_s, peak_kib and
# status (the exit code of that run).
measure() {
    local prepare=$1
    shift
    local best_ns='' i start end rc user sys rss
    for ((i = 0; i < repeat; i++)); do
        $prepare
        rc=0
        if [ -n "$gnu_time" ]; then
            start=$(now_ns)
            "$gnu_time" -v -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1 || rc=$?
            end=$(now_ns)
            user=$(awk -F': ' '/User time/ {print $2}' "$work/time.txt")
            sys=$(awk -F': ' '/System time/ {print $2}' "$work/time.txt")
            rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
        else
            local TIMEFORMAT='%U %S'
            start=$(now_ns)
            { time "$@" >"$work/out.txt" 2>&1 || rc=$?; } 2>"$work/time.txt"
            end=$(now_ns)
            read -r user sys <"$work/time.txt"
            rss=
        fi
        if [ -z "$best_ns" ] || [ $((end - start)) -lt "$best_ns" ]; then
            best_ns=$((end - start))
            wall_s=$(awk -v ns="$best_ns" 'BEGIN {printf "%.3f", ns / 1e9}')
            cpu_s=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
            peak_kib=${rss:-n/a}
            status=$rc
        fi
    done
}

empty_netmail() { rm -rf netmail && mkdir netmail; }
empty_copy() { rm -rf copy && mkdir copy; }
count_messages() { find netmail -maxdepth 1 -type f -iname '*.msg' | wc -l; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

declare -A growth  # "mode size" -> wall seconds

run_mode() {
    local mode=$1 size=$2
    shift 2
    measure empty_netmail "$binary" "$@"
    local t_wall=$wall_s t_cpu=$cpu_s t_peak=$peak_kib t_status=$status
    local messages bytes per_second note=''
    messages=$(count_messages)
    bytes=$(find netmail -maxdepth 1 -type f -iname '*.msg' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
    per_second=$(awk -v m="$messages" -v w="$t_wall" 'BEGIN { if (m > 0 && w > 0) printf "%.0f", m / w; else print "n/a" }')
    case $t_status in
        0 | 1 | 5) ;;
        *) note="  (ended with exit code $t_status: $(grep -v '^$' "$work/out.txt" | tail -n 1))" ;;
    esac

    local c_wall=n/a c_cpu=n/a factor=n/a
    if [ "$messages" -gt 0 ]; then
        # The plain limit: the same files with the same bytes, created by cp.
        measure empty_copy cp -R netmail/. copy/
        c_wall=$wall_s
        c_cpu=$cpu_s
        factor=$(ratio "$t_wall" "$c_wall")
        rm -rf copy
    fi
    growth["$mode $size"]=$t_wall
    printf '%-10s %8s %10s %8s %7s %9s %9s | %8s %7s | %6s%s\n' \
        "$mode" "$messages" "$bytes" "$t_wall" "$t_cpu" "$t_peak" "$per_second" \
        "$c_wall" "$c_cpu" "$factor" "$note"
}

echo "bench: program $binary"
"$binary" --version || true
echo "bench: regions in $work, fastest of $repeat runs each"
mkdir -p "$work"
echo "bench: machine: $(nproc) processors, $(grep -m 1 'model name' /proc/cpuinfo 2>/dev/null | cut -d: -f2- | sed 's/^ *//'), $(uname -sr), file system $(findmnt -n -o FSTYPE --target "$work" 2>/dev/null || stat -f -c %T "$work" 2>/dev/null)"

for size in $sizes; do
    region=$work/region-$size
    echo
    python3 "$here/generate-region.py" "$region" --lines "$size" | sed 's/^/== /'
    cd "$region"
    read -r include <include-nets
    printf '%-10s %8s %10s %8s %7s %9s %9s | %8s %7s | %6s\n' \
        mode messages bytes "wall s" "cpu s" "peak KiB" "msgs/s" "cp wall" "cp cpu" ratio
    run_mode pointlist "$size" -a "$include" p=POINTPL.123
    run_mode segment "$size" -a "$include" 'e=-30,seg/PT?????.PNT'
    cd "$work"
done

echo
echo "== growth with the nodelist (fastest wall time; linear growth keeps the marginal cost level)"
printf '%-10s %8s %8s %9s %17s\n' mode lines "wall s" "us/line" "marginal us/line"
for mode in pointlist segment; do
    previous_size=
    previous_wall=
    for size in $sizes; do
        wall=${growth["$mode $size"]}
        per_line=$(awk -v w="$wall" -v n="$size" 'BEGIN {printf "%.2f", w * 1e6 / n}')
        marginal=-
        if [ -n "$previous_size" ] && [ "$size" -gt "$previous_size" ]; then
            marginal=$(awk -v w="$wall" -v pw="$previous_wall" -v n="$size" -v pn="$previous_size" \
                'BEGIN {printf "%.2f", (w - pw) * 1e6 / (n - pn)}')
        fi
        printf '%-10s %8s %8s %9s %17s\n' "$mode" "$size" "$wall" "$per_line" "$marginal"
        previous_size=$size
        previous_wall=$wall
    done
done
