#!/usr/bin/env python3
"""Checks the message files of a benchmark run, for bench/run.sh.

    check-run.py reference DIR CONSOLE
        DIR holds the messages of a run whose console text is in CONSOLE.
        Every message must be whole (190-byte header, a dated header, INTL
        and MSGID lines, one NUL at the very end), and the console must
        report exactly these messages in the same order: "N.MSG to:  NAME
        (Z:N/F)" for file N.msg, whose header names NAME and whose INTL line
        goes to Z:N/F. This run's messages are then the reference.

    check-run.py compare REFERENCE DIR [REFERENCE_CONSOLE CONSOLE]
        DIR must hold the same names as REFERENCE, nothing more, with the
        same sizes and the same bytes apart from the two that differ from
        run to run: the date and time field of the header (20 bytes at
        offset 144, which must still read as a date) and the serial of the
        MSGID line (eight hexadecimal digits). With the console files, the
        console text must be the same byte for byte.

Exit code 0 when the check passes; 1 with what failed on stderr otherwise.
"""

import os
import re
import sys

HEADER_SIZE = 190
DATE_FIELD = slice(144, 164)
DATE_TEXT = re.compile(rb"\d\d [A-Za-z*]{3} \d\d  \d\d:\d\d:\d\d\0\Z")
MESSAGE_NAME = re.compile(r"(\d+)\.msg\Z", re.IGNORECASE)
INTL_LINE = re.compile(rb"\x01INTL (\d+):(\d+)/(\d+) \d+:\d+/\d+\r\n")
MSGID_LINE = re.compile(rb"\x01MSGID: \d+:\d+/\d+\.\d+ ([0-9a-f]{8})\r\n")
REPORT_LINE = re.compile(r" *(\d+)\.MSG to:  (.*?) *\((\d+):(\d+)/(\d+)\)")
SHOWN_PROBLEMS = 5
# The MSGID serial store that every run which writes a message keeps in the
# netmail directory, beside the messages.
SERIAL_STORE = ".tallyrun.seq"


class CheckFailed(Exception):
    pass


def message_names(directory):
    """The message files of DIRECTORY in numeric order; anything else but
    the serial store fails."""
    numbered = []
    strays = []
    for name in os.listdir(directory):
        if name == SERIAL_STORE:
            continue
        match = MESSAGE_NAME.match(name)
        if match and os.path.isfile(os.path.join(directory, name)):
            numbered.append((int(match.group(1)), name))
        else:
            strays.append(name)
    if strays:
        raise CheckFailed("%s holds %d entries that are not messages, e.g. %s"
                          % (directory, len(strays), ", ".join(sorted(strays)[:SHOWN_PROBLEMS])))
    numbered.sort()
    return numbered


def read_bytes(path):
    with open(path, "rb") as stream:
        return stream.read()


def masked(path, data):
    """DATA with the date field and the MSGID serial blanked out, after
    checking that the message is whole and both are where they belong."""
    if len(data) <= HEADER_SIZE:
        raise CheckFailed("%s: %d bytes, shorter than a header and its text" % (path, len(data)))
    if not DATE_TEXT.match(data[DATE_FIELD]):
        raise CheckFailed("%s: the header's date field reads %r" % (path, data[DATE_FIELD]))
    text = data[HEADER_SIZE:]
    if not text.endswith(b"\0") or b"\0" in text[:-1]:
        raise CheckFailed("%s: the text does not end with its one NUL byte (truncated?)" % path)
    msgid = MSGID_LINE.search(text)
    if not msgid:
        raise CheckFailed("%s: no MSGID line" % path)
    start = HEADER_SIZE + msgid.start(1)
    result = bytearray(data)
    result[DATE_FIELD] = bytes(20)
    result[start:start + 8] = b"########"
    return bytes(result)


def check_reference(directory, console_path):
    messages = message_names(directory)
    if not messages:
        raise CheckFailed("%s holds no messages" % directory)
    with open(console_path, encoding="latin-1") as console:
        reports = [m for m in (REPORT_LINE.match(line) for line in console) if m]
    if len(reports) != len(messages):
        raise CheckFailed("the console reports %d messages, %s holds %d"
                          % (len(reports), directory, len(messages)))
    total = 0
    for (number, name), report in zip(messages, reports):
        path = os.path.join(directory, name)
        data = read_bytes(path)
        masked(path, data)
        total += len(data)
        reported = (int(report.group(1)), report.group(2),
                    tuple(int(report.group(k)) for k in (3, 4, 5)))
        intl = INTL_LINE.match(data, HEADER_SIZE)
        if not intl:
            raise CheckFailed("%s: the text does not begin with an INTL line" % path)
        to_name = data[36:72].split(b"\0", 1)[0].decode("latin-1")
        address = tuple(int(intl.group(k)) for k in (1, 2, 3))
        header_net_node = (int.from_bytes(data[174:176], "little"), int.from_bytes(data[166:168], "little"))
        if header_net_node != address[1:]:
            raise CheckFailed("%s: header to %d/%d, INTL line to %d:%d/%d"
                              % ((path,) + header_net_node + address))
        if reported != (number, to_name, address):
            raise CheckFailed("the console reports %d.MSG to %s (%d:%d/%d) where %s is to %s (%d:%d/%d)"
                              % ((reported[0], reported[1]) + reported[2] + (name, to_name) + address))
    print("%d messages, %d bytes, %s to %s" % (len(messages), total, messages[0][1], messages[-1][1]))


def compare(reference, directory, consoles):
    expected = message_names(reference)
    found = message_names(directory)
    problems = []
    expected_names = {name for _, name in expected}
    found_names = {name for _, name in found}
    missing = sorted(expected_names - found_names, key=lambda n: int(n.split(".")[0]))
    extra = sorted(found_names - expected_names, key=lambda n: int(n.split(".")[0]))
    if missing:
        problems.append("%d messages missing, first %s" % (len(missing), ", ".join(missing[:SHOWN_PROBLEMS])))
    if extra:
        problems.append("%d messages not in the reference, first %s" % (len(extra), ", ".join(extra[:SHOWN_PROBLEMS])))
    for _, name in expected:
        if name not in found_names or len(problems) >= SHOWN_PROBLEMS:
            continue
        want_path = os.path.join(reference, name)
        got_path = os.path.join(directory, name)
        want = read_bytes(want_path)
        got = read_bytes(got_path)
        if len(got) != len(want):
            problems.append("%s: %d bytes, the reference has %d" % (got_path, len(got), len(want)))
            continue
        try:
            same = masked(got_path, got) == masked(want_path, want)
        except CheckFailed as failure:
            problems.append(str(failure))
            continue
        if not same:
            offset = next(i for i, (a, b) in enumerate(zip(masked(got_path, got), masked(want_path, want)))
                          if a != b)
            problems.append("%s: differs from the reference at offset %d" % (got_path, offset))
    if consoles:
        want, got = (read_bytes(path) for path in consoles)
        if want != got:
            want_lines, got_lines = want.splitlines(), got.splitlines()
            line = next((i for i, (a, b) in enumerate(zip(want_lines, got_lines)) if a != b),
                        min(len(want_lines), len(got_lines)))
            problems.append("console text differs from the reference's at line %d: %r, expected %r"
                            % (line + 1, got_lines[line] if line < len(got_lines) else b"(end)",
                               want_lines[line] if line < len(want_lines) else b"(end)"))
    if problems:
        raise CheckFailed("; ".join(problems))


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "reference":
            check_reference(argv[2], argv[3])
        elif len(argv) in (4, 6) and argv[1] == "compare":
            compare(argv[2], argv[3], argv[4:6])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (CheckFailed, OSError) as failure:
        print("check failed: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
