#!/bin/sh
# The real wugmake on real files: exact bytes, exit statuses, an old
# datafile kept on every failure, and the result read back by wugsum.
# Usage: wugmake_end_to_end.sh WUGMAKE WUGSUM
# WUG_RUN_UNDER prefixes every run (valgrind, or wine for the Windows build);
# WUG_WINDOWS=1 leaves out what only POSIX systems have (devices).
set -u
wugmake=$1
wugsum=$2
. "$(dirname "$0")/end_to_end_lib.sh"

# A collection in the fortune format with CR LF line ends, a UTF-8 quote,
# a line to wrap and a line that would be a separator.
printf 'First.\r\n%%\r\n\342\200\234Second,\342\200\235\tshe said.\r\n%%\r\n' >quotes
printf '; not a comment %s\r\n%%\r\n' "$(printf '%070d' 0)" >>quotes
{
    printf '    3\r\n;\r\nFirst.\r\n;\r\n"Second,"       she said.\r\n;\r\n'
    printf ' ; not a comment\r\n%s\r\n;\r\n' "$(printf '%070d' 0)"
} >want
printf 'wugmake: quotes:3: U+201C is not in CP437; written as " (reported once)\n' >want_err
printf 'wugmake: quotes:3: U+201D is not in CP437; written as " (reported once)\n' >>want_err
printf 'wugmake: 3 entries read, 3 WUGs written, 1 line wrapped, 2 characters replaced\n' >>want_err

expect 0 "$wugmake" -o wug1.dat quotes
same wug1.dat want "datafile written to a file"
same err want_err "summary"
[ ! -s out ] || fail "standard output used with -o"
expect 0 "$wugsum" wug1.dat
printf '\r\n\r\n\r\nThere is a total of 3 WUGs in wug1.dat\r\n\r\n\r\n' >want_total
same out want_total "wugsum on the datafile"

# A datafile given as an input is taken as one: made again, it is itself.
expect 0 "$wugmake" wug1.dat
same out want "a datafile read back as itself"

# Datafiles from other machines, as a sysop has them: lines ending in CR
# alone, a byte order mark from Notepad, UTF-8 without one. Each is read as
# a datafile and written as one: CR LF, CP437, with a note.
printf '2\r;\rMac one.\r;\rMac two.\r;\r' >mac.dat
printf '    2\r\n;\r\nMac one.\r\n;\r\nMac two.\r\n;\r\n' >want_mac
printf 'wugmake: mac.dat: a datafile whose lines end in CR alone (Mac line ends): each CR read as a line end, ' >want_err
printf 'written as CR LF\nwugmake: 2 entries read, 2 WUGs written, 0 lines wrapped, 0 characters replaced\n' >>want_err
expect 0 "$wugmake" -o wug2.dat mac.dat
same wug2.dat want_mac "a Mac datafile"
same err want_err "a Mac datafile: the note"

printf '\357\273\2772\r\n;\r\nCaf\303\251 au lait \342\200\224\r\n;\r\nNotepad.\r\n;\r\n' >notepad.dat
printf '    2\r\n;\r\nCaf\202 au lait --\r\n;\r\nNotepad.\r\n;\r\n' >want_utf8
{
    printf 'wugmake: notepad.dat: a datafile in UTF-8 (a byte order mark begins it): converted to CP437, which '
    printf 'the BBS shows (give --encoding cp437 to keep its bytes)\n'
    printf 'wugmake: notepad.dat:3: U+2014 is not in CP437; written as -- (reported once)\n'
    printf 'wugmake: 2 entries read, 2 WUGs written, 0 lines wrapped, 1 character replaced\n'
} >want_err
expect 0 "$wugmake" -o wug2.dat notepad.dat
same wug2.dat want_utf8 "a Notepad datafile"
same err want_err "a Notepad datafile: the notes"

# Without a mark, UTF-8 is found in the whole file, read twice; a pipe is
# read once, what it took to find it held and given again.
printf '2\r\n;\r\nCaf\303\251 au lait \342\200\224\r\n;\r\nNotepad.\r\n;\r\n' >utf8.dat
{
    printf 'wugmake: utf8.dat: a datafile in UTF-8: converted to CP437, which the BBS shows (give --encoding '
    printf 'cp437 to keep its bytes)\n'
    printf 'wugmake: utf8.dat:3: U+2014 is not in CP437; written as -- (reported once)\n'
    printf 'wugmake: 2 entries read, 2 WUGs written, 0 lines wrapped, 1 character replaced\n'
} >want_err
expect 0 "$wugmake" -o wug2.dat utf8.dat
same wug2.dat want_utf8 "a UTF-8 datafile"
same err want_err "a UTF-8 datafile: the notes"
$run "$wugmake" <utf8.dat >out 2>err || fail "a UTF-8 datafile from a pipe: exit $?"
same out want_utf8 "a UTF-8 datafile from a pipe"
printf '    2\r\n;\r\nCaf\303\251 au lait \342\200\224\r\n;\r\nNotepad.\r\n;\r\n' >want_kept
expect 0 "$wugmake" --encoding cp437 -o wug2.dat utf8.dat
same wug2.dat want_kept "a UTF-8 datafile kept as it is"

# Standard output, and standard input through a pipe.
expect 0 "$wugmake" quotes
same out want "datafile on standard output"
$run "$wugmake" <quotes >out 2>err || fail "from standard input: exit $?"
same out want "datafile from standard input"
cat quotes | $run "$wugmake" - >out 2>err || fail "from a pipe: exit $?"
same out want "datafile from a pipe"

# Failures: status 1, a message, the old datafile intact, nothing left.
printf 'old' >keep.dat
printf 'a\r\n%%\r\nb\032\r\n' >bad
for case in "bad" "missing" "quotes bad" "--type 1 quotes"; do
    # shellcheck disable=SC2086
    expect 1 "$wugmake" -o keep.dat $case
    printf 'old' >want_old
    same keep.dat want_old "$case: old datafile"
    grep -q '^wugmake: ' err || fail "$case: no message: $(cat err)"
    grep -q '^wugmake: nothing written$' err || fail "$case: not said that nothing was written"
done
ls -a | grep -q '\.tmp$' && fail "temporary file left behind"

# A line refused for its width names the options that would take it.
expect 1 "$wugmake" --type 1 --width 40 -o keep.dat quotes
{
    printf 'wugmake: quotes:3: U+201C is not in CP437; written as " (reported once)\n'
    printf 'wugmake: quotes:3: U+201D is not in CP437; written as " (reported once)\n'
    printf 'wugmake: quotes:5: the entry does not fit on one line of 40 columns, as a single-line datafile '
    printf '(--type 1) needs: --type 2 takes it, and so may a --width above 40 (up to 79)\n'
    printf 'wugmake: nothing written\n'
} >want_err
same err want_err "a line too wide: the message"
same keep.dat want_old "a line too wide: old datafile"

# The output's own reason, as the system gives it.
expect 1 "$wugmake" -o . quotes
printf 'wugmake: .: cannot be created: Is a directory\n' >want_err
same err want_err "a folder as the output"

# Debian's fortune folder named whole, as a sysop would: a collection, its
# .u8 twin (a link there) and its index file, of which only one collection
# is read, with a note for each of the others.
fortunes=/usr/share/games/fortunes
if [ -f "$fortunes/fortunes" ] && [ -f "$fortunes/fortunes.dat" ]; then
    mkdir collections
    cp "$fortunes/fortunes" "$fortunes/fortunes.dat" collections/
    if [ "$windows" = 0 ]; then
        ln -s fortunes collections/fortunes.u8
    else
        cp collections/fortunes collections/fortunes.u8
    fi
    expect 0 "$wugmake" -o alone.dat collections/fortunes
    tail -n 1 err >want_summary
    expect 0 "$wugmake" -o all.dat collections/*
    same all.dat alone.dat "a folder of collections"
    {
        printf 'wugmake: collections/fortunes left out: collections/fortunes.u8 holds the same quotes in UTF-8 '
        printf 'and is read instead\n'
        printf 'wugmake: collections/fortunes.dat: skipped: a fortune index file, not text (leave out *.dat; '
        printf 'the quotes are in the file without .dat)\n'
        cat want_summary
    } >want_err
    same err want_err "a folder of collections: the notes"
else
    echo "SKIP: a folder of fortune collections: no $fortunes/fortunes and its index (Debian's fortunes-min)"
fi

# Entries taller than a caller's screen left out on request, measured
# with the header and footer beside the datafile: 2 rows of the banner, 2
# of the header, the WUG, 1 of the footer, 2 of the credit line.
printf 'h1\r\nh2\r\n' >header4.wug
printf 'f\r\n' >footer4.wug
i=1
while [ $i -le 18 ]; do
    [ $i -le 3 ] && printf 'short %d\n' $i >>short
    [ $i -le 17 ] && printf 'fits %d\n' $i >>fits
    printf 'tall %d\n' $i >>tall
    i=$((i + 1))
done
{ cat short; echo %; cat tall; echo %; cat fits; } >heights
expect 0 "$wugmake" --leave-out-tall -o wug4.dat heights
{ printf '    2\r\n;\r\n'; sed 's/$/\r/' short; printf ';\r\n'; sed 's/$/\r/' fits; printf ';\r\n'; } >want_fit
same wug4.dat want_fit "tall entries left out"
{
    printf 'wugmake: heights:5: entry left out: it needs 25 rows on screen with the banner, header4.wug, '
    printf 'footer4.wug and the credit line, more than the 24 of a screen\n'
    printf 'wugmake: 3 entries read, 2 WUGs written (1 taller than a screen, left out), 0 lines wrapped, '
    printf '0 characters replaced\n'
} >want_err
same err want_err "tall entries left out: the note"

# Usage errors and help.
expect 2 "$wugmake" --width 80 quotes
grep -q '^wugmake: --width' err || fail "usage error message: $(cat err)"
expect 2 "$wugmake" --no-such-option
help_and_version wugmake "$wugmake"

if [ "$windows" = 0 ]; then
    # A device is written in place, the datafile held until the count is in.
    expect 0 "$wugmake" -o /dev/stdout quotes
    same out want "datafile to a device"
    # A pipe named as an input is read once only, its format decided on the way.
    mkfifo fifo && { cat quotes >fifo & }
    expect 0 "$wugmake" fifo
    same out want "datafile from a named pipe"
    rm -f fifo
    $run "$wugmake" quotes >/dev/full 2>err && fail "standard output on a full device exited 0"
    $run "$wugmake" -o /dev/full quotes >/dev/null 2>&1 && fail "output on a full device exited 0"
fi

# A datafile of some MiB, written to its file while it is made: the same
# bytes as on standard output.
i=0
while [ $i -lt 200 ]; do
    printf 'Line %d of a collection that makes a datafile of more than a MiB.\n' $i
    i=$((i + 1))
done >lines
for copy in 1 2 3 4 5 6 7 8; do cat lines lines lines lines lines lines lines lines lines lines; done >big
expect 0 "$wugmake" -o big.dat big
expect 0 "$wugmake" big
same big.dat out "a large datafile written in pieces"
mv out want_big
expect 0 "$wugmake" -o big.dat big
same big.dat want_big "a large datafile replaced"
[ "$(wc -c <big.dat)" -gt 1048576 ] || fail "the large datafile is not large: $(wc -c <big.dat) bytes"

finish wugmake
