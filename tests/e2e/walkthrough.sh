#!/bin/sh
# The README's walkthroughs ("Your own net, step by step", the round, and the
# two after it), command for command, on the bundled example in a sandbox:
#   walkthrough.sh SOURCE_DIR BUILD_DIR SANDBOX
# SOURCE_DIR is the clone, BUILD_DIR a build of it, SANDBOX an empty
# directory that stands for the machine. The sysop's home /home/fido is
# SANDBOX/home/fido (HOME), the clone sits in ~/src/tallyrun, and the
# install under /usr/local goes to SANDBOX/root/usr/local (DESTDIR), whose
# bin/ comes first on PATH. Settings and the crontab line say /home/fido and
# /usr/local as the README does; they are mapped into the sandbox where they
# are used. Every README command and settings line stands here as one line
# of its own, exactly as the README has it (walkthrough_test.cpp checks
# that), and the script stops at the first command that fails.
set -eu
source_dir=${1:?usage: walkthrough.sh SOURCE_DIR BUILD_DIR SANDBOX}
build_dir=${2:?usage: walkthrough.sh SOURCE_DIR BUILD_DIR SANDBOX}
sandbox=${3:?usage: walkthrough.sh SOURCE_DIR BUILD_DIR SANDBOX}
sandbox=${sandbox%/}

HOME=$sandbox/home/fido
DESTDIR=$sandbox/root
PATH=$DESTDIR/usr/local/bin:$PATH
export HOME DESTDIR PATH
mkdir -p "$HOME/src/tallyrun"
ln -s "$source_dir/examples" "$HOME/src/tallyrun/examples"
ln -s "$build_dir" "$HOME/src/tallyrun/build"

# The settings lines given on standard input replace the line of the same
# option in the file (the same prefixes, letter and '=', and for e the '-'
# of the age form), or are added at its end; comment lines are passed over.
# /home/fido is the sandbox's home. The file keeps its CR LF line ends.
set_options() {
    { set +x; } 2>/dev/null
    sed "s|/home/fido|$HOME|g" | awk -v file="$1" '
        function key(line) {
            k = line; sub(/=.*/, "=", k)
            if (substr(line, length(k) + 1, 1) == "-") k = k "-"
            return tolower(k)
        }
        /^;/ || /^$/ { next }
        { wanted[key($0)] = $0; order[++count] = key($0) }
        END {
            while ((getline line < file) > 0) {
                sub(/\r$/, "", line)
                k = key(line)
                if (line !~ /^;/ && (k in wanted) && !(k in done)) {
                    print wanted[k] "\r"; done[k] = 1
                } else {
                    print line "\r"
                }
            }
            for (i = 1; i <= count; i++) if (!(order[i] in done)) { print wanted[order[i]] "\r"; done[order[i]] = 1 }
        }' >"$1.new"
    mv "$1.new" "$1"
    set -x
}

# A tosser's settings, given on standard input, into the file named; the
# paths under /home/fido are the sandbox's.
write_prefs() {
    { set +x; } 2>/dev/null
    sed "s|/home/fido|$HOME|g" >"$1"
    set -x
}

# A crontab line's command, as cron's shell runs it.
run_cron_line() {
    { set +x; } 2>/dev/null
    printf '%s\n' "$1" | sed -e 's/^\([^ ]* *\)\{5\}//' -e "s|/home/fido|$HOME|g" -e "s|/usr/local/|$DESTDIR/usr/local/|g" | sh
    set -x
}

set -x

# Your own net, step by step.
cd ~/src/tallyrun
cmake --install build --prefix /usr/local
tallyrun --version

mkdir -p ~/tallyrun && cd ~/tallyrun
cp ~/src/tallyrun/examples/TALLYRUN.* .
set_options TALLYRUN.CFG <<'EOF'
; TALLYRUN.CFG
s=2:2801/0
+f=Hal_Hostley
m=/home/fido/netmail
p=/home/fido/lists/
n=/home/fido/lists/
e=-30,/home/fido/segments/PNT?????.TXT
l=/home/fido/tallyrun/tallyrun.log
EOF

mkdir -p ~/netmail
mkdir -p ~/lists
cp ~/src/tallyrun/examples/REGION28.352 ~/src/tallyrun/examples/POINTPL.352 ~/lists/
cp ~/src/tallyrun/examples/PNT2801.PVT ~/lists/

tallyrun --dry-run
tallyrun --dry-run p=$HOME/lists/PNT2801.PVT
tallyrun
ls ~/netmail
run_cron_line '30 4 1 * *  cd /home/fido/tallyrun && /usr/local/bin/tallyrun -a >>/home/fido/tallyrun/tallyrun.out 2>&1 || echo "tallyrun ended with exit code $?"'
tail -n 4 ~/tallyrun/tallyrun.out

# The round: the cron run's messages were the mailing. The tosser's
# settings, then two sysops answer (their systems stand in the sandbox as
# tallyrun_answer_packet), crashmail tosses the answers, --replies, --remind.
write_prefs ~/crashmail.prefs <<'EOF'
; crashmail.prefs
SYSOP "Hal Hostley"
AKA 2:2801/0
DOMAIN "FidoNet"
INBOUND "/home/fido/inbound"
OUTBOUND "/home/fido/outbound"
TEMPDIR "/home/fido/tmp"
CREATEPKTDIR "/home/fido/tmp"
PACKETDIR "/home/fido/outbound"
LOGFILE "/home/fido/crashmail.log"
DUPEFILE "/home/fido/dupes" 200
STATSFILE "/home/fido/stats"
NODE 2:2801/1 "" ""
NODE 2:2801/4 "" ""
NETMAIL "NETMAIL" 2:2801/0 MSG "/home/fido/netmail"
EOF
mkdir -p ~/inbound ~/outbound ~/tmp
"$build_dir/tests/tallyrun_answer_packet" ~/netmail "Anna Ober" ~/inbound/00000001.pkt linked
"$build_dir/tests/tallyrun_answer_packet" ~/netmail "Dirk Stille" ~/inbound/00000002.pkt
crashmail SETTINGS ~/crashmail.prefs TOSS
cd ~/tallyrun
tallyrun --replies
cp ~/src/tallyrun/examples/REMIND.* .
tallyrun --remind b=REMIND.MSG -b=REMIND.MIS
tallyrun --replies

# A region.
grep -i '^host,' ~/lists/REGION28.352 | cut -d, -f2 | paste -sd, -
mkdir -p ~/region && cd ~/region
cp ~/tallyrun/TALLYRUN.CFG ~/tallyrun/TALLYRUN.MSG ~/tallyrun/TALLYRUN.MIS .
set_options TALLYRUN.CFG <<'EOF'
; TALLYRUN.CFG
s=2:28/0
+f=Rhea_Regent
i=2801,2802,2803
e=2801/8
l=/home/fido/region/tallyrun.log
EOF
tallyrun --dry-run

# Segment-file mode.
cd ~/tallyrun
mkdir -p ~/segments
cp ~/src/tallyrun/examples/segments/PNT*.TXT ~/segments/
cp ~/src/tallyrun/examples/SEGMENT.MSG .
tallyrun --dry-run -p b=SEGMENT.MSG
set_options TALLYRUN.CFG <<'EOF'
; TALLYRUN.CFG
e=--1,/home/fido/segments/PNT?????.TXT
EOF
tallyrun --dry-run -p b=SEGMENT.MSG
tallyrun -p b=SEGMENT.MSG
set_options TALLYRUN.CFG <<'EOF'
; TALLYRUN.CFG
e=-30,/home/fido/segments/PNT?????.TXT
EOF
