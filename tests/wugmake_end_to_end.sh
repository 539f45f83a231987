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
