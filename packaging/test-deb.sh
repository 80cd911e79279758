#!/bin/sh
# Builds the Debian package from an existing build folder, installs it into a
# throw-away root and runs the installed program there, on the example net
# the package carries; lintian, when installed, must find no error in it.
#   test-deb.sh BUILD_DIR [CPACK] [VERSION_TEXT] [SOURCE_DIR]
# Exit 77 (skipped) when dpkg-deb or cpack is not at hand.
set -eu
build=${1:?usage: test-deb.sh BUILD_DIR [CPACK] [VERSION_TEXT] [SOURCE_DIR]}
cpack=${2:-cpack}
version=${3:-1.0c 2000-05-02}
source_dir=${4:-$(cd "$(dirname "$0")/.." && pwd)}

if ! command -v dpkg-deb >/dev/null 2>&1; then
    echo "skipped: dpkg-deb not found"
    exit 77
fi
if ! command -v "$cpack" >/dev/null 2>&1; then
    echo "skipped: cpack not found"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tallyrun-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

# The package of this very build: cpack installs the build folder into a
# staging folder of its own under $work (it leaves only the install manifest
# in the build folder, as any install does).
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB"
fi
set -- "$work"/out/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "expected one .deb in $work/out, found: $*"
fi
deb=$1
echo "package: $(basename "$deb")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = tallyrun ] || fail "Package is '$(field Package)'"
case $(field Version) in
    "${version%% *}"*) ;;
    *) fail "Version '$(field Version)' is not release ${version%% *}" ;;
esac
case $(field Depends) in
    *libc6*) ;;
    *) fail "Depends '$(field Depends)' does not name libc6" ;;
esac
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

dpkg-deb --contents "$deb" >"$work/contents"
grep -q ' \./usr/bin/tallyrun$' "$work/contents" || fail "no /usr/bin/tallyrun in the package"
grep -Eq ' \./usr/share/man/man1/tallyrun\.1(\.gz)?$' "$work/contents" \
    || fail "no manual page in the package"
doc=./usr/share/doc/tallyrun
for file in copyright changelog.Debian.gz README.md manual.md examples/TALLYRUN.CFG examples/segments/PNT00001.TXT; do
    grep -q " $doc/$file\$" "$work/contents" || fail "no $doc/$file in the package"
done
if grep -q 'gitattributes' "$work/contents"; then
    fail "the repository's examples/.gitattributes is in the package"
fi
if grep -v ' root/root ' "$work/contents" | grep -q .; then
    fail "files not owned by root: $(grep -v ' root/root ' "$work/contents")"
fi

# Install it the way dpkg does, into an empty root with a database of its own.
root=$work/root
if command -v dpkg >/dev/null 2>&1; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    if ! dpkg --root="$root" --log="$work/dpkg.log" --force-not-root --force-depends \
            --force-bad-path -i "$deb" >"$work/dpkg.out" 2>&1; then
        cat "$work/dpkg.out"
        fail "dpkg -i"
    fi
    dpkg --root="$root" -L tallyrun | grep -q '^/usr/bin/tallyrun$' || fail "dpkg -L lacks /usr/bin/tallyrun"
else
    dpkg-deb -x "$deb" "$root"
fi

[ -x "$root/usr/bin/tallyrun" ] || fail "installed /usr/bin/tallyrun is not executable"
out=$("$root/usr/bin/tallyrun" --version) || fail "tallyrun --version ended with $?"
[ "$out" = "Tallyrun $version" ] || fail "tallyrun --version printed '$out'"

man=
for candidate in "$root"/usr/share/man/man1/tallyrun.1.gz "$root"/usr/share/man/man1/tallyrun.1; do
    if [ -f "$candidate" ]; then man=$candidate; break; fi
done
[ -n "$man" ] || fail "manual page not installed"
case $man in
    *.gz) gzip -dc "$man" >"$work/tallyrun.1" ;;
    *) cp "$man" "$work/tallyrun.1" ;;
esac
grep -q '^\.TH TALLYRUN 1 ' "$work/tallyrun.1" || fail "installed manual page has no .TH TALLYRUN 1 line"

# The documentation: the changelog names this very package version, the
# examples are the source's byte for byte, and they run as they stand.
docs=$root/usr/share/doc/tallyrun
[ -s "$docs/copyright" ] || fail "empty copyright file"
top=$(gzip -dc "$docs/changelog.Debian.gz" | head -n 1)
case $top in
    "tallyrun ($(field Version)) "*) ;;
    *) fail "changelog begins '$top', not with version $(field Version)" ;;
esac
(cd "$source_dir/examples" && find . -type f ! -name .gitattributes | sort) >"$work/examples.source"
(cd "$docs/examples" && find . -type f | sort) >"$work/examples.installed"
cmp -s "$work/examples.source" "$work/examples.installed" \
    || fail "installed examples differ from examples/: $(diff "$work/examples.source" "$work/examples.installed" | tr '\n' ' ')"
while read -r file; do
    cmp -s "$source_dir/examples/$file" "$docs/examples/$file" || fail "installed examples/$file differs"
done <"$work/examples.source"
mkdir -p "$work/net/netmail"
cp -R "$docs/examples/." "$work/net/"
if ! (cd "$work/net" && "$root/usr/bin/tallyrun" -a >"$work/net.out" 2>&1); then
    cat "$work/net.out"
    fail "the installed example net does not run"
fi
[ -f "$work/net/netmail/2.msg" ] || fail "the example run wrote no message: $(tail -n 4 "$work/net.out")"

# lintian: no error; its warnings are shown.
if command -v lintian >/dev/null 2>&1; then
    lintian "$deb" >"$work/lintian.out" 2>&1 || true
    grep '^[EW]: ' "$work/lintian.out" || true
    if grep -q '^E: ' "$work/lintian.out"; then
        fail "lintian finds errors (above)"
    fi
    echo "lintian: no error"
else
    echo "lintian not installed: the package was not linted"
fi

echo "ok: installed from $(basename "$deb"), --version prints '$out'"
