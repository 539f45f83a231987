#!/bin/sh
# Installs into a temporary prefix and builds the Debian package from a
# configured build folder, then checks what they hold, that lintian accepts
# the package and that the installed programs and man pages work.
# Usage: packaging/check.sh BUILD_DIR
# WUG_RUN_UNDER prefixes every run of the programs (qemu-user for an ARM
# build's).
set -eu
under=${WUG_RUN_UNDER:-}
# What the checks run, each with its Debian package: all said at once, before
# anything is built, rather than a shell's "not found" halfway through.
missing=
for pair in cpack:cmake man:man-db dpkg-deb:dpkg lintian:lintian; do
    command -v "${pair%%:*}" >/dev/null || missing="$missing ${pair#*:}"
done
if [ -n "$missing" ]; then
    echo "packaging/check.sh needs$missing (Debian: apt-get install$missing)" >&2
    exit 1
fi
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every program the build knows of, one name a line.
programs=$(cat "$build/programs.txt")
version=$(sed -n 's/^#define WUG_VERSION "\(.*\)"$/\1/p' "$build/generated/wug/version.h")
[ -n "$version" ] || { echo "no version in $build/generated/wug/version.h" >&2; exit 1; }

check_tree() {
    root=$1
    for f in share/doc/vornwug/README.md share/doc/vornwug/copyright share/doc/vornwug/changelog.gz \
             share/doc/vornwug/examples/wug1.dat share/doc/vornwug/examples/header2.wug; do
        [ -f "$root/$f" ] || { echo "missing: $f" >&2; exit 1; }
    done
    for program in $programs; do
        [ -x "$root/bin/$program" ] || { echo "missing: bin/$program" >&2; exit 1; }
        page=$root/share/man/man1/$program.1.gz
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || { echo "man $program: $warnings" >&2; exit 1; }
        LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" >"$work/page"
        grep -q "EXIT STATUS" "$work/page" || { echo "man $program does not render" >&2; exit 1; }
        grep -q "vornwug $version" "$work/page" ||
            { echo "man $program does not give the version $version" >&2; exit 1; }
    done
    run=$work/run
    rm -rf "$run" && mkdir "$run" && cp "$root"/share/doc/vornwug/examples/* "$run"/
    (cd "$run" && $under "$root/bin/vornwug" news.msg 2 1 && $under "$root/bin/wugsum" wug1.dat >total)
    head -c 6 "$run/news.msg" | od -An -c | grep -q '001   l 001   n 001   g' || { echo "no banner" >&2; exit 1; }
    grep -q "There is a total of 4 WUGs in wug1.dat" "$run/total" || { echo "wrong total" >&2; exit 1; }
    $under "$root/bin/wugview" --plain "$run/news.msg" | grep -q "^VornWUG! v1.00 " || { echo "wugview shows no banner" >&2; exit 1; }
}

# cmake --install, honouring the prefix and DESTDIR.
DESTDIR=$work/dest cmake --install "$build" --prefix /opt/wug >/dev/null
check_tree "$work/dest/opt/wug"
# The README's removal: nothing of the package is left, its own folders
# neither, and no manifest for a later package build to trip on.
DESTDIR=$work/dest cmake -P "$(dirname "$0")/uninstall.cmake" "$build" >/dev/null
left=$(find "$work/dest" -type f -o -type l -o -type d -path '*/doc/vornwug*')
[ -z "$left" ] || { echo "left after the removal: $left" >&2; exit 1; }
[ ! -e "$build/install_manifest.txt" ] || { echo "the install manifest is left after the removal" >&2; exit 1; }
echo "install and removal: ok"

# The Debian package.
rm -f "$build"/vornwug_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vornwug_*.deb)
dpkg-deb --info "$deb" | grep -q "Package: vornwug" || { echo "bad control" >&2; exit 1; }
dpkg-deb -c "$deb" >"$work/contents"
for program in $programs; do
    grep -q " ./usr/bin/$program\$" "$work/contents" &&
        grep -q " ./usr/share/man/man1/$program.1.gz\$" "$work/contents" ||
        { echo "package contents:" >&2; cat "$work/contents" >&2; exit 1; }
done
if grep -E 'unit_tests|program_tests|vornwug_at|peak_memory|gtest' "$work/contents"; then
    echo "test files in the package" >&2
    exit 1
fi
dpkg-deb -x "$deb" "$work/deb"
check_tree "$work/deb/usr"
# Everything lintian says, pedantic and informational tags included, is
# shown; an error or a warning fails the check.
lintian --allow-root -EvIL +pedantic --fail-on error,warning "$deb" >&2
echo "package: ok ($(basename "$deb"), $(wc -l <"$work/contents") entries, lintian clean)"
