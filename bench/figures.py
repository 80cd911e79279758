#!/usr/bin/env python3
"""Prints the figures of an interleaved benchmark run, for bench/run.sh.

    figures.py RESULTS

RESULTS has one tab-separated line per timed run:

    size mode command run wall_ns user_us sys_us peak_kib exit messages bytes load

in the order the runs were made. `command` is a program's label (every label
other than those below, in the order they first appear), `limit` (the same
files created by open, write and close), `limit-sync` (the same, then forced
to the disk with one syncfs and an fsync of the directory, as the program
forces its messages before it ends), `limit-unnamed` (each file an unnamed
file linked under its name as the program links it, a record line appended
per message, then the one sync: the fair limit of the program's
guarantees), `limit-proc` (the same, linked through /proc/self/fd),
`limit-hidden` (each file a hidden temporary renamed to its name, the record
line, then the one sync: the way without unnamed files) or `cp` (cp -R of
the reference). A program's label with "@tty" is its runs with the console
a pseudo-terminal.
The line of size 0 and command `start` times the start of a bare process.

Per region and mode: min, median and max wall time of each command; the
median CPU time and the highest peak memory of the programs; the ratios
per pair (run i of one over run i of the other, the two being made next to
each other) and median over median. Then the cost per message and its
growth from size to size.
"""

import collections
import statistics
import sys

LIMIT = "limit"
LIMIT_SYNC = "limit-sync"
LIMIT_UNNAMED = "limit-unnamed"
LIMIT_PROC = "limit-proc"
LIMIT_HIDDEN = "limit-hidden"
COPY = "cp"
START = "start"
TERMINAL = "@tty"  # a program's runs with its console a pseudo-terminal
NAMES = {LIMIT: "limit", LIMIT_SYNC: "limit + sync", LIMIT_UNNAMED: "fair limit",
         LIMIT_PROC: "fair, /proc link", LIMIT_HIDDEN: "hidden+rename", COPY: "cp -R (old ref.)"}
LIMITS = (LIMIT, LIMIT_SYNC, LIMIT_UNNAMED, LIMIT_PROC, LIMIT_HIDDEN)
REFERENCES = LIMITS + (COPY,)


class Run:
    def __init__(self, fields):
        (size, self.mode, self.command, run, wall_ns, user_us, sys_us, peak,
         exit_code, messages, total_bytes, load) = fields
        self.size = int(size)
        self.run = int(run)
        self.wall = int(wall_ns) / 1e9
        self.user = int(user_us) / 1e6
        self.cpu = (int(user_us) + int(sys_us)) / 1e6
        self.peak = int(peak)
        self.exit = int(exit_code)
        self.messages = int(messages)
        self.bytes = int(total_bytes)
        self.load = float(load)


def spread(values, digits=3):
    return "%8.*f %8.*f %8.*f" % (digits, min(values), digits, statistics.median(values), digits, max(values))


def ratio_line(label, above, below):
    """Run by run, ABOVE's run i over BELOW's run i; then median over median."""
    pairs = [a.wall / b.wall for a, b in zip(above, below)]
    return "  %-20s per pair %s   median/median %5.2f" % (
        label, spread(pairs, 2), statistics.median(r.wall for r in above) / statistics.median(r.wall for r in below))


def name(command):
    return NAMES.get(command, command)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with open(argv[1]) as results:
        runs = [Run(line.rstrip("\n").split("\t")) for line in results if line.strip()]

    start = [r.wall for r in runs if r.command == START]
    runs = [r for r in runs if r.command != START]
    programs = list(dict.fromkeys(r.command for r in runs
                                  if r.command not in REFERENCES and not r.command.endswith(TERMINAL)))
    blocks = collections.OrderedDict()  # (size, mode) -> command -> runs in order
    for r in runs:
        blocks.setdefault((r.size, r.mode), collections.OrderedDict()).setdefault(r.command, []).append(r)

    if start:
        print("starting a bare process (/bin/true, timed as the programs are): median %.2f ms over %d runs"
              % (statistics.median(start) * 1e3, len(start)))
        print("(the limit's own start is not timed: its clock starts once its reference is read)")
    print()
    print("wall time in seconds over interleaved runs; cpu s: median user + system time, user s: median")
    print("user time (a limit's both from the moment its reference is read, as its wall time);")
    print("peak KiB: the highest peak resident memory of the runs, the program's own (VmHWM at its exit);")
    print("ratios: wall time over wall time; the targets hold the program to the fair limit")
    for (size, mode), commands in blocks.items():
        first = next(iter(commands.values()))[0]
        loads = [r.load for rs in commands.values() for r in rs]
        repeat = max(len(rs) for rs in commands.values())
        print()
        print("%d lines, %s mode: %d messages, %d bytes; %d runs of each, load %.1f to %.1f"
              % (size, mode, first.messages, first.bytes, repeat, min(loads), max(loads)))
        print("  %-18s %8s %8s %8s %8s %8s %9s %8s" % ("", "min", "median", "max", "cpu s", "user s", "peak KiB",
                                                       "us/msg"))
        for command, rs in commands.items():
            walls = [r.wall for r in rs]
            is_program = command in programs
            cpu = "%8.2f %8.3f" % (statistics.median(r.cpu for r in rs), statistics.median(r.user for r in rs))
            peak = "%9d" % max(r.peak for r in rs) if is_program else "%9s" % "-"
            codes = sorted({r.exit for r in rs})
            note = "  exit code %s" % "/".join(map(str, codes)) if codes != [0] else ""
            print("  %-18s %s %s %s %8.1f%s" % (name(command), spread(walls), cpu, peak,
                                               statistics.median(walls) * 1e6 / first.messages, note))
        limit = commands.get(LIMIT)
        limit_sync = commands.get(LIMIT_SYNC)
        copy = commands.get(COPY)
        if len(programs) == 2 and all(p in commands for p in programs):
            print(ratio_line("%s/%s" % (programs[1], programs[0]), commands[programs[1]], commands[programs[0]]))
        for program in programs:
            if program in commands and limit:
                print(ratio_line("%s/limit" % program, commands[program], limit))
        for program in programs:
            if program in commands and limit_sync:
                print(ratio_line("%s/limit+sync" % program, commands[program], limit_sync))
        # The yardsticks of the program's own guarantees: the cheapest way
        # to them, and the way where the file system has no unnamed files.
        for reference, label in ((LIMIT_UNNAMED, "fair"), (LIMIT_PROC, "fair/proc"), (LIMIT_HIDDEN, "hidden")):
            for program in programs:
                if program in commands and reference in commands:
                    print(ratio_line("%s/%s" % (program, label), commands[program], commands[reference]))
        for program in programs:
            if program in commands and program + TERMINAL in commands:
                print(ratio_line("%s/%s" % (program + TERMINAL, program), commands[program + TERMINAL],
                                 commands[program]))
        for program in programs:
            if program in commands and copy:
                print(ratio_line("%s/cp -R" % program, commands[program], copy))
        if limit and copy:
            print(ratio_line("cp -R/limit", copy, limit))

    print()
    print("growth with the region: median wall time per message; the marginal cost is the")
    print("difference in time over the difference in messages from one size to the next")
    print("  %-10s %-18s %7s %9s %9s %8s %16s" % ("mode", "command", "lines", "messages", "median s", "us/msg",
                                                 "marginal us/msg"))
    modes = list(dict.fromkeys(mode for _, mode in blocks))
    for mode in modes:
        for command in programs + list(REFERENCES):
            previous = None
            for (size, block_mode), commands in blocks.items():
                if block_mode != mode or command not in commands:
                    continue
                rs = commands[command]
                wall = statistics.median(r.wall for r in rs)
                messages = rs[0].messages
                marginal = "-"
                if previous and messages > previous[1]:
                    marginal = "%.1f" % ((wall - previous[0]) * 1e6 / (messages - previous[1]))
                print("  %-10s %-18s %7d %9d %9.3f %8.1f %16s" % (mode, name(command), size, messages, wall,
                                                               wall * 1e6 / messages, marginal))
                previous = (wall, messages)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
