#!/usr/bin/env python3
"""Writes a large made-up FTN region for the benchmarks of bench/run.sh.

The region is a nodelist segment REGION28.<day> of a given number of node
lines (a Zone and a Region line, then up to 100 nets, each a Host line with
Hub, Pvt, Down, Hold and ordinary nodes), a pointlist POINTPL.<day> of the
points of some of these nodes, one point segment file seg/PTnnnnn.PNT in the
Boss layout for every node with points, the two body files and a
TALLYRUN.CFG. Every text file is written the DOS way: CR LF line ends and a
Ctrl-Z after the last line.

A point segment file is named by the node number alone, so the nodes get
numbers of their own across the whole region (net k numbers its nodes from
k * 650 + 1): each node then has its own file, as in a single net.

Most segment files are dated 60 days back. Half of those of the first net
are dated 3 days back, so that a run with e=-30,seg/PT?????.PNT leaves these
nodes out (the recent list stands for nodes of the first included net) and
quotes the others' files.

Everything comes from one seeded random generator: the same arguments give
the same bytes (the file dates follow the day the files are written).
Nothing here is real: names, places and numbers are made up.
"""

import argparse
import os
import random
import sys
import time

ZONE = 2
REGION = 28
FIRST_NET = 2800
NODES_PER_NET_RANGE = 650  # node numbers of net k: k * 650 + 1 ...
MAX_NETS = 100  # what one option i word can include
# The messages of one run are numbered up to 32767. Every node of an
# included net gets one, and in pointlist mode every node with points as
# well; a third of the nets keeps the largest region at about 23 000
# messages, as many as a coordinator's run over a very large region.
INCLUDE_SHARE = 1 / 3
OLD_AGE_DAYS = 60
RECENT_AGE_DAYS = 3
RECENT_SHARE = 0.5  # of the nodes with points of the first net
BOSS_SHARE = 0.15  # share of the node lines that have points (at most)

SYLLABLES = ["ka", "ri", "zo", "ve", "lu", "ta", "mi", "no", "se", "do", "ra",
             "vi", "ke", "lo", "pa", "ne", "tu", "sa", "ho", "li", "ma", "ru"]
TOWNS = ["Varokan", "Selmuri", "Tavilo", "Kerandu", "Mirosta", "Luvena",
         "Dorikai", "Pasuno", "Hovilan", "Zorema", "Rikuta", "Nelvasi"]
FLAG_SETS = ["CM,XA,V34,IBN", "XA,V32B,V42B", "CM,IBN,ITN", "MO,XA", "CM,XX,IBN,IFC",
             "XA,V34,IBN,U,ENC", "CM,IBN,INA:bbs.example.net", "XW,V90C"]
SPEEDS = ["300", "9600", "33600"]


def made_up_word(rng, parts):
    return "".join(rng.choice(SYLLABLES) for _ in range(parts)).capitalize()


def person(rng):
    return made_up_word(rng, rng.randint(2, 3)), made_up_word(rng, rng.randint(2, 4))


def phone(rng):
    return "%d-%d-%d-%04d" % (rng.randint(30, 99), rng.randint(10, 999),
                              rng.randint(100, 999), rng.randint(0, 9999))


def dos_text(lines):
    """CR LF after every line and one Ctrl-Z at the end, as DOS tools write."""
    return ("".join(line + "\r\n" for line in lines) + "\x1a").encode("ascii")


def write_file(path, data, mtime=None):
    with open(path, "wb") as out:
        out.write(data)
    if mtime is not None:
        os.utime(path, (mtime, mtime))


class Region:
    """The made-up region: node lines and the points of some nodes."""

    def __init__(self, lines, nets, points, seed):
        self.rng = random.Random(seed)
        self.nets = nets
        self.node_lines = []  # (text) of every node line, in nodelist order
        self.members = []  # (net, node, sysop) of every non-host line
        self.build_nodelist(lines)
        self.points = self.assign_points(points)  # (net, node) -> [(point, first, last)]

    def entry(self, keyword, number, sysop, unpublished=False):
        rng = self.rng
        name = made_up_word(rng, 2) + "_" + rng.choice(["BBS", "Point", "Online", "Station"])
        fields = [keyword, str(number), name, rng.choice(TOWNS),
                  sysop, "-Unpublished-" if unpublished else phone(rng),
                  rng.choice(SPEEDS), rng.choice(FLAG_SETS)]
        return ",".join(fields)

    def build_nodelist(self, lines):
        rng = self.rng
        self.node_lines.append(self.entry("Zone", ZONE, "Zone_Coordinator"))
        self.node_lines.append(self.entry("Region", REGION, "Region_Coordinator"))
        members_total = lines - 2 - self.nets
        for k in range(self.nets):
            net = FIRST_NET + k
            self.node_lines.append(";S Net %d" % net)
            self.node_lines.append(self.entry("Host", net, "_".join(person(rng))))
            count = members_total // self.nets + (1 if k < members_total % self.nets else 0)
            for i in range(1, count + 1):
                node = k * NODES_PER_NET_RANGE + i
                sysop = "_".join(person(rng))
                roll = rng.random()
                if i % 60 == 1:
                    keyword = "Hub"
                elif roll < 0.03:
                    keyword = "Pvt"
                elif roll < 0.05:
                    keyword = "Down"
                elif roll < 0.07:
                    keyword = "Hold"
                else:
                    keyword = ""
                self.node_lines.append(self.entry(keyword, node, sysop, unpublished=(keyword == "Pvt")))
                self.members.append((net, node, sysop))

    def assign_points(self, points):
        rng = self.rng
        bosses = rng.sample(self.members, max(1, min(len(self.members), round(len(self.members) * BOSS_SHARE))))
        counts = {}
        for _ in range(points):
            net, node, _sysop = rng.choice(bosses)
            counts[(net, node)] = counts.get((net, node), 0) + 1
        result = {}
        for key in sorted(counts):
            result[key] = [(p, *person(rng)) for p in range(1, counts[key] + 1)]
        return result

    def nodelist_lines(self, day):
        header = [";A Region %d Nodelist Segment for Friday -- Day number %03d : 00000" % (REGION, day),
                  ";A",
                  ";A Made up for the Tallyrun benchmarks: nothing here is real.",
                  ";A"]
        return header + self.node_lines + [";S End of segment"]

    def pointlist_lines(self):
        lines = [";A Pointlist of Region %d, made up for the Tallyrun benchmarks" % REGION, ";"]
        for (net, node), pts in self.points.items():
            for point, first, last in pts:
                lines.append("%s,%s  %d:%d/%d.%d" % (first, last, ZONE, net, node, point))
        return lines

    def segment_lines(self, net, node):
        lines = [";S Point segment of %d:%d/%d, made up" % (ZONE, net, node),
                 "Boss,%d:%d/%d" % (ZONE, net, node)]
        for point, first, last in self.points[(net, node)]:
            lines.append(",%d,%s_Point,%s,%s_%s,-Unpublished-,300,MO"
                         % (point, first, self.rng.choice(TOWNS), first, last))
        return lines


POINTS_BODY = [
    "Hello %1,",
    "",
    "this is the yearly check of the points of Region 28. The pointlist",
    "that %3 keeps lists these points for your node:",
    "",
    "%0",
    "Please check the list and send corrections to %4 at %3.",
    "Points that are no longer active will be taken off the list.",
    "",
    "   %4",
]
NO_POINTS_BODY = [
    "Hello %1,",
    "",
    "the pointlist of Region 28 lists no points for your node. If your",
    "node has points, please send their list to %4 at %3.",
    "",
    "   %4",
]


def config_lines(day):
    return [
        "; Settings of the made-up benchmark region; bench/run.sh adds the mode,",
        "; -a and the include list (too long for one line of this file).",
        "s=2:%d/0" % REGION,
        "f=Kari_Lehto",
        "m=netmail",
        "n=REGION28.%03d" % day,
        "r=Points_of_%Z:%N/%F",
        "-r=No_points_for_%Z:%N/%F",
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("directory", help="where the region is written (created if missing)")
    parser.add_argument("--lines", type=int, default=60000, help="node lines of the nodelist segment")
    parser.add_argument("--nets", type=int, help="nets (default: one per 600 lines, 1 to 100)")
    parser.add_argument("--points", type=int,
                        help="points of the pointlist (default: one per 5 lines, 12000 for 60000)")
    parser.add_argument("--day", type=int, default=123, help="day number of the list file extensions")
    parser.add_argument("--seed", type=int, default=28, help="seed of the random generator")
    args = parser.parse_args()

    nets = args.nets if args.nets else min(MAX_NETS, max(1, round(args.lines / 600)))
    points = args.points if args.points is not None else round(args.lines / 5)
    if not 1 <= nets <= MAX_NETS:
        parser.error("--nets must be 1 to %d" % MAX_NETS)
    if args.lines < 2 + 2 * nets:
        parser.error("--lines must be at least %d for %d nets" % (2 + 2 * nets, nets))
    if (args.lines - 2 - nets) / nets > NODES_PER_NET_RANGE - 1:
        parser.error("too many lines for %d nets: at most %d nodes a net" % (nets, NODES_PER_NET_RANGE - 1))
    if not 0 <= args.day <= 899:
        parser.error("--day must be 0 to 899")

    region = Region(args.lines, nets, points, args.seed)
    out = args.directory
    seg = os.path.join(out, "seg")
    os.makedirs(seg, exist_ok=True)
    for old in os.listdir(seg):
        os.remove(os.path.join(seg, old))

    write_file(os.path.join(out, "REGION28.%03d" % args.day), dos_text(region.nodelist_lines(args.day)))
    write_file(os.path.join(out, "POINTPL.%03d" % args.day), dos_text(region.pointlist_lines()))
    # The body files go into the messages byte for byte: CR LF, but no Ctrl-Z.
    write_file(os.path.join(out, "TALLYRUN.MSG"), dos_text(POINTS_BODY)[:-1])
    write_file(os.path.join(out, "TALLYRUN.MIS"), dos_text(NO_POINTS_BODY)[:-1])
    write_file(os.path.join(out, "TALLYRUN.CFG"), dos_text(config_lines(args.day)))
    included = max(1, round(nets * INCLUDE_SHARE))
    include = "i=" + ",".join(str(FIRST_NET + k) for k in range(included))
    write_file(os.path.join(out, "include-nets"), (include + "\n").encode("ascii"))

    now = time.time()
    bosses = list(region.points)
    first_net = [boss for boss in bosses if boss[0] == FIRST_NET]
    recent = set(region.rng.sample(first_net, round(len(first_net) * RECENT_SHARE)))
    for net, node in bosses:
        age = RECENT_AGE_DAYS if (net, node) in recent else OLD_AGE_DAYS
        write_file(os.path.join(seg, "PT%05d.PNT" % node), dos_text(region.segment_lines(net, node)),
                   mtime=now - age * 86400)

    print("region in %s: %d node lines in %d nets, %d points of %d nodes, "
          "as many segment files (%d recent)" % (out, args.lines, nets, points, len(bosses), len(recent)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
