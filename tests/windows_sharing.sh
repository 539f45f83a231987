#!/bin/sh
# Windows: each program that replaces a file renews it while a BBS node holds
# it open as the C runtime's ordinary open does (sharing reading and writing,
# not deleting), which Windows renames nothing over. Held briefly, the rename
# wins on a later try; held for longer, the file is rewritten in place, so the
# node reads the new one through its own handle; held without sharing
# writing, the run fails and the old file stays. Exact bytes throughout.
# Usage: windows_sharing.sh VORNWUG WUGMAKE WUGCHECK HOLD_FILE
# WUG_RUN_UNDER runs the Windows programs (Wine); the checks of which file is
# in place read the Linux inode numbers under it.
set -u
vornwug=$1
wugmake=$2
wugcheck=$3
hold_file=$4
. "$(dirname "$0")/end_to_end_lib.sh"
here="Z:$(pwd -P | tr / '\\')"

# hold FILE SHARING [replacing]: a reader holds FILE from the return on, in
# the background, until let_go (or with "replacing" until a finished
# temporary file waits beside FILE, which it then lets in at once).
hold() {
    rm -f ready stop seen
    $run "$hold_file" "$1" "$2" ready stop ${3:+"$3"} >seen 2>held_err &
    holder=$!
    while [ ! -e ready ]; do
        kill -0 "$holder" 2>/dev/null || { fail "the reader did not hold $1: $(cat held_err)"; return 1; }
        sleep 0.1
    done
}
let_go() {
    : >stop
    wait "$holder" || fail "the reader: $(cat held_err)"
}

# The three programs' cases: the file, what it holds before and after, the
# run, and what a refused run says on each stream.
printf '1\r\nHello\r\n' >wug9.dat
: >header9.wug
: >footer9.wug
printf 'First.\r\n%%\r\nSecond.\r\n%%\r\n' >quotes
for program in vornwug wugmake wugcheck; do
    case $program in
    vornwug)
        target=out.msg
        printf 'old display' >before
        {
            printf '\001l\001n\001gVorn\001hWUG\001n\001g! \001h\001yv1.00\001k'
            printf '%59s' ''
            printf 'wDu\001n\r\n\r\n\001h\001bHello\r\n\001n'
            printf '\001m\001hV\001n\001morn\001hL\001n\001mabs\r\n\r\n\001n'
        } >after
        set -- "$vornwug" out.msg 1 9
        printf 'ERROR! Writing Output file\007' >refused_out
        printf 'vornwug: cannot write out.msg in %s: Permission denied\n' "$here" >refused_err
        ;;
    wugmake)
        target=wug1.dat
        printf 'old datafile' >before
        printf '    2\r\n;\r\nFirst.\r\n;\r\nSecond.\r\n;\r\n' >after
        set -- "$wugmake" -o wug1.dat quotes
        : >refused_out
        {
            printf 'wugmake: 2 entries read, 2 WUGs written, 0 lines wrapped, 0 characters replaced\n'
            printf 'wugmake: wug1.dat: cannot be written; nothing written\n'
        } >refused_err
        ;;
    wugcheck)
        target=bad.dat
        printf '5\r\n;\r\nA\r\n;\r\nB\r\n;\r\n' >before
        printf '2\r\n;\r\nA\r\n;\r\nB\r\n;\r\n' >after
        set -- "$wugcheck" --quiet --fix-count bad.dat
        printf 'bad.dat:1: error: the count line says 5; the file holds 2 WUGs, so draws of WUGs 3 to 5 show nothing\n' \
            >refused_out
        printf 'wugcheck: bad.dat: count line not changed: writing the new file failed: Permission denied\n' \
            >refused_err
        ;;
    esac
    for held in briefly long without-write-sharing; do
        what="$program, held $held"
        cp before "$target"
        old=$(stat -c %i "$target")
        case $held in
        briefly) hold "$target" read-write replacing || continue ;;
        long) hold "$target" read-write || continue ;;
        without-write-sharing) hold "$target" read || continue ;;
        esac
        if [ "$held" = without-write-sharing ]; then
            expect 1 "$@"
            same out refused_out "$what: standard output"
            same err refused_err "$what: standard error"
        else
            expect 0 "$@"
        fi
        let_go
        now=$(stat -c %i "$target")
        case $held in
        briefly)
            # Renamed over: the reader had the old file to the end.
            same "$target" after "$what: the new file"
            [ "$now" != "$old" ] || fail "$what: written in place, not renamed over"
            same seen before "$what: what the reader saw"
            ;;
        long)
            # The same file, all of it new: the reader sees it through its handle.
            same "$target" after "$what: the file rewritten"
            [ "$now" = "$old" ] || fail "$what: renamed, though the reader held the file"
            same seen after "$what: what the reader saw"
            ;;
        without-write-sharing)
            same "$target" before "$what: the old file kept"
            [ "$now" = "$old" ] || fail "$what: the old file replaced"
            same seen before "$what: what the reader saw"
            ;;
        esac
        ls -a | grep -q '\.tmp$' && fail "$what: temporary file left behind: $(ls -a)"
    done
done

finish "Windows sharing"
