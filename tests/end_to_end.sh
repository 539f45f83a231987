#!/bin/sh
# The real programs on real files, as a BBS event runs them: exit statuses
# and exact bytes. Usage: end_to_end.sh VORNWUG WUGSUM EXAMPLES_DIR
set -u
vornwug=$1
wugsum=$2
examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect STATUS COMMAND...: runs the command, standard output into $work/console.
expect() {
    want=$1
    shift
    "$@" >"$work/console" 2>"$work/stderr"
    got=$?
    [ "$got" -eq "$want" ] || fail "exit $got, not $want: $*"
}

same() { cmp -s "$1" "$2" || fail "$3: $(od -c "$1" | head -5)"; }

cp "$examples"/* "$work"/
cd "$work" || exit 1

# The bundled examples.
expect 0 "$vornwug" news1.msg 2 1
[ -s news1.msg ] || fail "news1.msg is empty"
[ ! -s console ] || fail "console text on success"
expect 0 "$vornwug" news2.msg 1 2
expect 0 "$wugsum" wug1.dat
printf '\r\n\r\n\r\nThere is a total of 4 WUGs in wug1.dat\r\n\r\n\r\n' >want
same console want "wugsum on wug1.dat"

# One display file, byte for byte.
printf '1\r\nHello\r\n' >wug9.dat
: >header9.wug
: >footer9.wug
{
    printf '\001l\001n\001gVorn\001hWUG\001n\001g! \001h\001yv1.00\001k'
    printf '%59s' ''
    printf 'wDu\001n\r\n\r\n\001h\001bHello\r\n\001n'
    printf '\001m\001hV\001n\001morn\001hL\001n\001mabs\r\n\r\n\001n'
} >want
expect 0 "$vornwug" out.msg 1 9
same out.msg want "display file"

# Failures: status 1, the message, the old display untouched.
printf 'old' >keep.msg
expect 1 "$vornwug" keep.msg 1 8
printf 'ERROR! Opening wug.dat\007' >want
same console want "missing datafile message"
printf 'old' >want
same keep.msg want "display kept after a failure"
expect 1 "$vornwug" /dev/full 1 9
printf 'ERROR! Writing Output file\007' >want
same console want "full output device"
expect 1 "$wugsum" missing.dat
printf 'ERROR! Opening WUG file\007' >want
same console want "wugsum missing file"

# Usage screens exit 0; a console that cannot be written fails the run.
expect 0 "$vornwug"
expect 0 "$wugsum"
"$vornwug" >/dev/full 2>/dev/null && fail "vornwug usage into /dev/full exited 0"
"$wugsum" wug1.dat >/dev/full 2>/dev/null && fail "wugsum into /dev/full exited 0"
"$vornwug" >&- 2>/dev/null && fail "vornwug with standard output closed exited 0"
"$wugsum" wug1.dat >&- 2>/dev/null && fail "wugsum with standard output closed exited 0"

ls -a | grep -q '\.tmp$' && fail "temporary file left behind"
[ "$failures" -eq 0 ] || exit 1
echo "end-to-end: all passed"
