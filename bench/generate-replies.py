#!/usr/bin/env python3
"""Writes a made-up round and the netmail directory after it, for the
benchmark of --replies (bench/replies.sh).

    bench/generate-replies.py DIR --nodes N --messages M [--record-lines L]

DIR gets TALLYRUN.CFG, TALLYRUN.RND with one earlier round and the round
of N nodes (net 2801 onwards, 500 nodes a net), or with L lines in all:
as many earlier rounds of N nodes two days apart as fill it before the
last one, and DIR/netmail with M
stored messages: the round's own N messages, then answers, a third of them
without a REPLY line, and unrelated mail for the rest. The same arguments
always give the same bytes.
"""
import argparse
import os
import struct

OWN = (2, 2800, 0, 0)


def header(from_name, to_name, subject, date, orig, dest):
    def text(value, width):
        raw = value.encode("ascii")[: width - 1]
        return raw + b"\0" * (width - len(raw))

    return (
        text(from_name, 36) + text(to_name, 36) + text(subject, 72) + text(date, 20)
        + struct.pack("<HHHHHH", 0, dest[2], orig[2], 0, orig[1], dest[1])
        + b"\0" * 8 + struct.pack("<HHH", 0, 0x0101, 0)
    )


def node_of(i):
    return (2, 2801 + i // 500, 1 + i % 500, 0)


def address(a):
    return "%d:%d/%d" % a[:3]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--nodes", type=int, default=5000)
    parser.add_argument("--messages", type=int, default=10000)
    parser.add_argument("--record-lines", type=int, default=0)
    args = parser.parse_args()
    netmail = os.path.join(args.dir, "netmail")
    os.makedirs(netmail, exist_ok=True)
    with open(os.path.join(args.dir, "TALLYRUN.CFG"), "w") as cfg:
        cfg.write("s=2:2800/0\nm=netmail\n")

    def line(when, run, i, serial):
        return "%s\t%d\tmail\t%d.msg\t%s\tSysop %d\tpoints\t3\t2:2800/0.0 %08x\n" % (
            when, run, 2 + i, address(node_of(i)), i, serial)

    with open(os.path.join(args.dir, "TALLYRUN.RND"), "w") as record:
        if args.record_lines:
            old_runs = max(args.record_lines - args.nodes, 0) // args.nodes
            for run in range(old_runs):
                day = 2 * run
                when = "%04d-%02d-%02d 04:30:00" % (2020 + day // 336, 1 + day // 28 % 12, 1 + day % 28)
                record.writelines(line(when, 100 + run, i, 0x10000000 + run * args.nodes + i)
                                  for i in range(args.nodes))
            record.writelines(line("2026-12-01 04:30:00", 2, i, 0x6b000000 + i) for i in range(args.nodes))
        else:
            lines = []
            for i in range(args.nodes):
                for run, when, serial in ((1, "2026-11-01 04:30:00", 0x60000000), (2, "2026-12-01 04:30:00", 0x6b000000)):
                    lines.append(line(when, run, i, serial + i))
            lines.sort(key=lambda text: text[:19])
            record.writelines(lines)

    number = 2
    body = b"Hello,\r\nyour points:\r\n" + b"Some Point   2:2801/1.1\r\n" * 20
    for i in range(min(args.nodes, args.messages)):
        node = node_of(i)
        kludges = b"\x01INTL %s %s\r\n\x01MSGID: 2:2800/0.0 %08x\r\n" % (
            address(node).encode(), address(OWN).encode(), 0x6b000000 + i)
        with open(os.path.join(netmail, "%d.msg" % number), "wb") as f:
            f.write(header("Tallyrun", "Sysop %d" % i, "Your points", "01 Dec 26  04:30:00", OWN, node)
                    + kludges + body + b"\0")
        number += 1
    i = 0
    while number < args.messages + 2:
        node = node_of(i % args.nodes)
        answer = i < args.nodes
        kludges = b"\x01INTL %s %s\r\x01MSGID: %s 1234%04x\r" % (
            address(OWN).encode(), address(node).encode(), address(node).encode(), i % 65536)
        if answer and i % 3 != 0:
            kludges += b"\x01REPLY: 2:2800/0.0 %08x\r" % (0x6b000000 + i)
        subject = "Re: Your points" if answer else "Echo area request"
        text = kludges + b"Hello Hal,\r\rall correct.\r\r" + b"> quoted line\r" * 30 + b"--- \r\0"
        with open(os.path.join(netmail, "%d.msg" % number), "wb") as f:
            f.write(header("Sysop %d" % i, "Hal", subject, "03 Dec 26  10:11:12", node, OWN) + text)
        number += 1
        i += 1


if __name__ == "__main__":
    main()
