#!/bin/sh
# The manual pages as man shows them, from the source folder and as the
# build installs them: troff has nothing to warn of in the C locale or in
# UTF-8, no placeholder is left, and each page's SEE ALSO names the other
# four programs.
# Usage: man_pages.sh SOURCE_FOLDER BUILD_FOLDER
source_pages=$1
built_pages=$2
programs="vornwug wugsum wugview wugcheck wugmake"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

for program in $programs; do
    for page in "$source_pages/$program.1" "$built_pages/$program.1"; do
        [ -f "$page" ] || { fail "$page is missing"; continue; }
        for locale in C C.UTF-8; do
            LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" >"$work/text" 2>"$work/warnings" ||
                fail "$page: man failed in $locale"
            [ -s "$work/warnings" ] && fail "$page in $locale: $(head -3 "$work/warnings")"
        done
        grep -q '@PROJECT' "$work/text" && fail "$page shows a placeholder: $(grep -m1 '@PROJECT' "$work/text")"
        see_also=$(sed -n '/^SEE ALSO/,/^[A-Z]/p' "$work/text")
        for other in $programs; do
            [ "$other" = "$program" ] && continue
            echo "$see_also" | grep -q "$other(1)" || fail "$page: SEE ALSO does not name $other(1)"
        done
    done
    cmp -s "$source_pages/$program.1" "$built_pages/$program.1" ||
        fail "$built_pages/$program.1 is not the page in $source_pages"
done

[ "$failures" -eq 0 ] || exit 1
echo "man pages: all passed"
