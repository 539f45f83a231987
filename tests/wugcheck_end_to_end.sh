#!/bin/sh
# The real wugcheck on real files: exact findings and summaries, exit
# statuses, and --fix-count's file byte for byte.
# Usage: wugcheck_end_to_end.sh WUGCHECK EXAMPLES_DIR
# WUG_RUN_UNDER prefixes every run (valgrind, or wine for the Windows build);
# WUG_WINDOWS=1 leaves out what only POSIX systems have (devices).
set -u
wugcheck=$1
examples=$2
. "$(dirname "$0")/end_to_end_lib.sh"
cp "$examples"/* .

# The bundled examples check clean: a summary each.
expect 0 "$wugcheck" wug1.dat wug2.dat header1.wug footer1.wug
{
    printf 'wug1.dat: multi-line (guessed), 4 WUGs, the count line says 4\n'
    printf 'wug2.dat: single-line (guessed), 6 WUGs, the count line says 6\n'
    printf 'header1.wug: header, 3 lines\nfooter1.wug: footer, 3 lines\n'
} >want
same out want "the examples"
[ ! -s err ] || fail "the examples: standard error: $(cat err)"

# A datafile with a wrong count, an empty WUG and a Ctrl-A at a line end.
printf '5\r\n;\r\nA\r\n;\r\n;\r\nB\001\r\n;\r\n' >bad.dat
cp bad.dat kept.dat
empty='WUG 2 is empty: a draw of it shows nothing'
code='a Ctrl-A at character 2 ends the line with no code after it: it takes the line end, or what follows, for its code'
expect 1 "$wugcheck" --type 2 bad.dat
{
    printf 'bad.dat:1: error: the count line says 5; the file holds 3 WUGs, so draws of WUGs 4 and 5 show nothing; '
    printf 'wugcheck --fix-count puts 3 in its place\n'
    printf 'bad.dat:4: warning: %s\nbad.dat:6: warning: %s\n' "$empty" "$code"
    printf 'bad.dat: multi-line, 3 WUGs, the count line says 5\n'
} >want
same out want "findings"
same bad.dat kept.dat "a check changes nothing"
expect 1 "$wugcheck" --quiet bad.dat
grep -q ': multi-line' out && fail "--quiet printed a summary"

# A header an art editor saved: Ctrl-A Z before the WUG, and the SAUCE
# record after its Ctrl-Z, which is told of but no error of its own.
{
    printf 'News\001Zgone\r\n\032SAUCE00%-35s%-20s%-20s20261225' 'My art' 'me' ''
    head -c 38 /dev/zero
} >header5.wug
expect 1 "$wugcheck" header5.wug
{
    printf 'header5.wug:1: error: Ctrl-A Z at character 5 ends the display file as the BBS shows it: the WUG, the footer and the credit after it are never shown\n'
    printf 'header5.wug:2: note: after the Ctrl-Z, a SAUCE record (an art editor'"'"'s title "My art" and author "me"): callers never see it\n'
    printf 'header5.wug: header, 1 line\n'
} >want
same out want "Ctrl-A Z and SAUCE"

# --fix-count mends the count and leaves every other byte.
expect 0 "$wugcheck" --fix-count bad.dat
printf '3\r\n;\r\nA\r\n;\r\n;\r\nB\001\r\n;\r\n' >want
same bad.dat want "the mended file"
grep -q '^bad.dat:1: note: count line changed from 5 to 3$' out || fail "no note of the change: $(cat out)"
ls -a | grep -q '\.tmp$' && fail "temporary file left behind"
expect 0 "$wugcheck" --fix-count bad.dat
same bad.dat want "a right count left alone"

# The bundled examples checked as the other layout: a warning says which
# they look like, and --fix-count is not offered for a count of that layout.
expect 1 "$wugcheck" --quiet --type 1 wug1.dat
{
    printf 'wug1.dat:1: warning: the file looks multi-line: it opens and closes with a separator line (; or *), '
    printf 'and most of its 5 separator lines are followed by text, but --type 1 shows each separator line as a '
    printf 'WUG; check it with --type 2\n'
    printf 'wug1.dat:1: error: the count line says 4; the file holds 14 WUGs, so WUGs 5 to 14 are never shown\n'
} >want
same out want "a multi-line file checked as single-line"
expect 1 "$wugcheck" --quiet --type 2 wug2.dat
grep -q '^wug2.dat:1: warning: the file looks single-line: it has no separator line (; or \*); check it with --type 1$' out ||
    fail "a single-line file checked as multi-line: $(cat out)"
grep -q 'fix-count' out && fail "--fix-count offered for a single-line file checked as multi-line"

# A file of a few hundred kilobytes.
{
    printf '3000\r\n'
    i=0
    while [ $i -lt 3000 ]; do
        printf ';\r\n\001h\001cWUG %d\001n: %0100d\r\n' $i 0
        i=$((i + 1))
    done
    printf ';\r\n'
} >big.dat
expect 0 "$wugcheck" --quiet --type 2 big.dat
[ "$(grep -c 'is over 79 columns\|columns wide' out)" -eq 3000 ] || fail "large file: $(head -3 out)"

# A WUG that sends the caller what the preview hides, and a datafile saved on
# a Mac with no header or footer beside it: told in the order of their lines.
printf '1\r\n;\r\nA\033]52;c;aGk=\007@INCLUDE:/etc/passwd@\r\n;\r\n' >wug7.dat
printf '' >header7.wug
printf '' >footer7.wug
printf '1\r;\rMac\r;\r' >wug8.dat
expect 1 "$wugcheck" --quiet wug7.dat wug8.dat
{
    printf 'wug7.dat:3: warning: "^[]52;c;aGk=^G" at character 2 is an escape sequence that wugview drops and vornwug copies to every caller: it sets the caller'"'"'s clipboard (OSC 52)\n'
    printf 'wug7.dat:3: error: "@INCLUDE:/etc/passwd@" at character 14 names a file by an absolute name: the BBS follows it out of its own folders as it is, and shows "/etc/passwd" to every caller\n'
    printf 'wug8.dat:1: error: its lines end in CR alone (Mac line ends: 4 CRs against 0 LFs): vornwug and wugsum end a line only at an LF, so they read it as one long line; wugmake -o NEW.dat wug8.dat writes it anew with CR LF line ends\n'
    printf 'wug8.dat:1: warning: a lone CR (a CR without LF) does not end a line: it is copied as it is, and on screen it goes back to the start of the line\n'
    printf 'wug8.dat:1: error: vornwug reads header8.wug from the folder it runs in, and there is none beside this datafile: every run for it stops with "ERROR! Opening header.wug^G" and leaves the display file as it was\n'
    printf 'wug8.dat:1: error: vornwug reads footer8.wug from the folder it runs in, and there is none beside this datafile: every run for it stops with "ERROR! Opening footer.wug^G" and leaves the display file as it was\n'
    printf 'wug8.dat:1: error: the count line says 1; the file holds no WUGs, so every draw shows nothing\n'
} >want
same out want "hostile bytes, Mac line ends, no header or footer"

# Files it cannot read, and usage errors.
expect 2 "$wugcheck" missing.dat wug1.dat
printf 'wugcheck: missing.dat: No such file or directory\n' >want
same err want "missing file"
grep -q '^wug1.dat: ' out || fail "the other file not checked after a missing one"
unknown_option wugcheck "$wugcheck" wug1.dat
expect 2 "$wugcheck" --type 3 wug1.dat
help_and_version wugcheck "$wugcheck"

if [ "$windows" = 0 ]; then
    $run "$wugcheck" wug1.dat >/dev/full 2>err && fail "standard output on a full device exited 0"
fi

finish wugcheck
