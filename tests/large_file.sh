#!/bin/sh
# wugsum and wugcheck on datafiles past 4 GiB, read to their ends: what lies
# past 4 GiB is counted, exactly. The files are sparse, a hole of zero bytes
# between the WUGs, so they take next to no room on the disk.
# Usage: large_file.sh WUGSUM WUGCHECK
# WUG_RUN_UNDER prefixes every run (the emulator of a cross build).
set -u
wugsum=$1
wugcheck=$2
. "$(dirname "$0")/end_to_end_lib.sh"

past_4_gib=$((4 * 1024 * 1024 * 1024 + 64 * 1024))
# sparse NAME HEAD TAIL: HEAD, zero bytes up to past_4_gib, then TAIL.
sparse() {
    printf "$2" >"$1"
    truncate -s "$past_4_gib" "$1" || exit 1
    printf "$3" >>"$1"
}

# A file system without holes would write every zero byte.
truncate -s 64M probe || exit 1
if [ "$(du -k probe | cut -f1)" -gt 1024 ]; then
    echo "SKIP: the file system of $(pwd) keeps no sparse files, and a file past 4 GiB would fill it"
    exit 77
fi
rm -f probe

# Three of the five WUGs lie past 4 GiB: read only up to there, the file
# would hold two.
sparse big.dat '4\r\n;\r\nfirst\r\n;\r\n' '\r\n;\r\nA\r\n;\r\nB\r\n;\r\nC\r\n;\r\n'
expect 0 "$wugsum" big.dat
printf '\r\n\r\n\r\nThere is a total of 5 WUGs in big.dat\r\n\r\n\r\n' >want
same out want "wugsum past 4 GiB"
rm -f big.dat

# wugcheck reads on past a Ctrl-Z to the end of the file, and counts the
# lines it finds there, past 4 GiB.
sparse tail.dat '2\r\n;\r\nfirst\r\n;\r\nsecond\r\n;\r\n\032' '\r\nthree\r\nlines\r\nafter\r\n'
expect 1 "$wugcheck" tail.dat
{
    printf 'tail.dat:7: error: a Ctrl-Z here ends the text: the rest of this line and the 3 lines after it are never read\n'
    printf 'tail.dat: multi-line (guessed), 2 WUGs, the count line says 2\n'
} >want
same out want "wugcheck past 4 GiB"
rm -f tail.dat
finish large_file
