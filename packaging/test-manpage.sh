#!/bin/sh
# Renders the manual page with groff's warnings on and checks that its title
# line carries the program's version and date.
#   test-manpage.sh MANPAGE [VERSION_TEXT]
# Exit 77 (skipped) when groff is not at hand.
set -eu
page=${1:?usage: test-manpage.sh MANPAGE [VERSION_TEXT]}
version=${2:-1.0c 2000-05-02}

if ! command -v groff >/dev/null 2>&1; then
    echo "skipped: groff not found"
    exit 77
fi

warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || {
    echo "$warnings"
    echo "FAIL: groff could not render $page"
    exit 1
}
if [ -n "$warnings" ]; then
    echo "$warnings"
    echo "FAIL: groff warns about $page"
    exit 1
fi

release=${version%% *}
date=${version#* }
title="^\.TH TALLYRUN 1 $date \"Tallyrun $release\" "
if ! grep -q "$title" "$page"; then
    echo "FAIL: the .TH line of $page does not name Tallyrun $release of $date:"
    grep '^\.TH' "$page" || true
    exit 1
fi
echo "ok: $page renders without warnings, version $version"
