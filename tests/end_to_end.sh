#!/bin/sh
# The real programs on real files, as a BBS event runs them: exit statuses
# and exact bytes. Usage: end_to_end.sh VORNWUG WUGSUM EXAMPLES_DIR
# WUG_RUN_UNDER prefixes every run (valgrind, or wine for the Windows build);
# WUG_WINDOWS=1 leaves out what only POSIX systems have (devices, links,
# folders that open) and expects what Windows does instead.
set -u
vornwug=$1
wugsum=$2
examples=$3
. "$(dirname "$0")/end_to_end_lib.sh"
cp "$examples"/* "$work"/

# The bundled examples.
expect 0 "$vornwug" news1.msg 2 1
[ -s news1.msg ] || fail "news1.msg is empty"
[ ! -s out ] || fail "console text on success"
expect 0 "$vornwug" news2.msg 1 2
expect 0 "$wugsum" wug1.dat
printf '\r\n\r\n\r\nThere is a total of 4 WUGs in wug1.dat\r\n\r\n\r\n' >want
same out want "wugsum on wug1.dat"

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

# Failures: status 1, the message, the old display untouched, and on
# standard error the file as opened, the folder of a relative name (as the
# system names it: Wine shows this one on drive Z:) and why.
here=$(pwd -P)
[ "$windows" = 0 ] || here="Z:$(printf '%s' "$here" | tr / '\\')"
printf 'old' >keep.msg
expect 1 "$vornwug" keep.msg 1 8
printf 'ERROR! Opening wug.dat\007' >want
same out want "missing datafile message"
printf 'vornwug: cannot open wug8.dat in %s: No such file or directory\n' "$here" >want
same err want "missing datafile, standard error"
printf 'old' >want
same keep.msg want "display kept after a failure"
if [ "$windows" = 0 ]; then
    expect 1 "$vornwug" /dev/full 1 9
    printf 'ERROR! Writing Output file\007' >want
    same out want "full output device"
    printf 'vornwug: cannot write /dev/full: No space left on device\n' >want
    same err want "full output device, standard error"
fi
expect 1 "$wugsum" missing.dat
printf 'ERROR! Opening WUG file\007' >want
same out want "wugsum missing file"
printf 'wugsum: cannot open missing.dat in %s: No such file or directory\n' "$here" >want
same err want "wugsum missing file, standard error"

# Both on one terminal: the line on standard error comes first and ends, so
# the message, which has no line end, does not swallow it.
$run "$vornwug" keep.msg 1 8 >out 2>&1
{
    printf 'vornwug: cannot open wug8.dat in %s: No such file or directory\n' "$here"
    printf 'ERROR! Opening wug.dat\007'
} >want
same out want "vornwug, both streams into one file"
$run "$wugsum" missing.dat >out 2>&1
{
    printf 'wugsum: cannot open missing.dat in %s: No such file or directory\n' "$here"
    printf 'ERROR! Opening WUG file\007'
} >want
same out want "wugsum, both streams into one file"
if [ "$windows" = 0 ] && script -q -e -c true /dev/null >/dev/null 2>&1 </dev/null; then
    # On a real terminal (a pseudo-terminal that script holds), whose line
    # discipline turns each line end into CR LF.
    wug_run=$run wug_vornwug=$vornwug script -q -e -c '$wug_run "$wug_vornwug" keep.msg 1 8' /dev/null \
        </dev/null >out 2>&1
    {
        printf 'vornwug: cannot open wug8.dat in %s: No such file or directory\r\n' "$here"
        printf 'ERROR! Opening wug.dat\007'
    } >want
    same out want "vornwug on a terminal"
fi

# A wrong command line shows the usage screen with status 2, -h or --help
# with 0, the same bytes either way; a console that cannot be written fails
# the run.
expect 2 "$vornwug"
cp out usage.txt
expect 2 "$vornwug" out.msg 3 1
same out usage.txt "vornwug usage screen for a wrong type"
printf 'vornwug: the datafile type must be 1 or 2, not "3"\n' >want
same err want "vornwug's line for a wrong type"
for asked in -h --help; do
    expect 0 "$vornwug" "$asked"
    same out usage.txt "vornwug $asked"
done
expect 2 "$wugsum"
cp out usage.txt
expect 2 "$wugsum" a b
same out usage.txt "wugsum usage screen for two arguments"
printf 'wugsum: 2 arguments given, 1 needed\n' >want
same err want "wugsum's line for two arguments"
for asked in -h --help; do
    expect 0 "$wugsum" "$asked"
    same out usage.txt "wugsum $asked"
done
rm usage.txt
# --version alone: the version line through the console, in DOS text.
expect 0 "$vornwug" --version
printf 'vornwug 1.00\r\n' >want
same out want "vornwug --version"
expect 0 "$wugsum" --version
printf 'wugsum 1.00\r\n' >want
same out want "wugsum --version"
if [ "$windows" = 0 ]; then
    $run "$vornwug" -h >/dev/full 2>/dev/null && fail "vornwug usage into /dev/full exited 0"
    $run "$wugsum" wug1.dat >/dev/full 2>/dev/null && fail "wugsum into /dev/full exited 0"
    $run "$vornwug" >&- 2>/dev/null && fail "vornwug with standard output closed exited 0"
    $run "$wugsum" wug1.dat >&- 2>/dev/null && fail "wugsum with standard output closed exited 0"
fi

ls -a | grep -q '\.tmp$' && fail "temporary file left behind"

# Each fault: status 1, its message, yesterday's display intact, nothing left
# behind. fault NAME MESSAGE OUTPUT SETUP-COMMAND...
fault() {
    name=$1 message=$2 output=$3
    shift 3
    rm -rf "$work/case" && mkdir "$work/case" && cd "$work/case" || exit 1
    printf '2\r\n;\r\nfirst\r\n;\r\nsecond\r\n;\r\n' >wug1.dat
    printf 'head\r\n' >header1.wug
    printf 'foot\r\n' >footer1.wug
    printf "yesterday's display" >news.msg
    "$@"
    before=$(ls -a | sort | tr '\n' ' ')
    expect 1 "$vornwug" "$output" 2 1
    printf '%s\007' "$message" >"$work/want"
    same "$work/out" "$work/want" "$name: message"
    printf "yesterday's display" >"$work/want"
    same news.msg "$work/want" "$name: display file"
    [ "$(ls -a | sort | tr '\n' ' ')" = "$before" ] || fail "$name: files changed: $(ls -a)"
    cd "$work" || exit 1
}
as_directory() { rm -f "$1" && mkdir "$1"; }
folder=Reading
[ "$windows" = 0 ] || folder=Opening
fault "datafile missing" "ERROR! Opening wug.dat" news.msg rm wug1.dat
fault "header missing" "ERROR! Opening header.wug" news.msg rm header1.wug
fault "footer missing" "ERROR! Opening footer.wug" news.msg rm footer1.wug
fault "datafile is a folder" "ERROR! $folder wug.dat" news.msg as_directory wug1.dat
fault "header is a folder" "ERROR! $folder header.wug" news.msg as_directory header1.wug
fault "footer is a folder" "ERROR! $folder footer.wug" news.msg as_directory footer1.wug
fault "no WUGs" "ERROR! No WUGs in wug.dat" news.msg sh -c 'printf "0\r\n;\r\nx\r\n;\r\n" >wug1.dat'
fault "output in a missing folder" "ERROR! Opening Output file" missing/news.msg true
fault "output under a file" "ERROR! Opening Output file" news.msg/out.msg true
fault "output is a folder" "ERROR! Opening Output file" text mkdir text
[ "$windows" = 1 ] || fault "output on a full device" "ERROR! Writing Output file" /dev/full true
if [ "$windows" = 0 ] && [ "$(id -u)" -ne 0 ]; then
    fault "output read-only" "ERROR! Opening Output file" news.msg chmod 444 news.msg
    fault "folder read-only" "ERROR! Opening Output file" news.msg chmod 555 .
    chmod 755 "$work/case"
fi

# A link names the file to replace; an output may be one of the inputs.
if [ "$windows" = 0 ]; then
    mkdir -p linked
    printf 'old' >linked/real.msg
    ln -s linked/real.msg link.msg
    expect 0 "$vornwug" link.msg 1 9
    [ -L link.msg ] || fail "the link was replaced"
    cmp -s linked/real.msg out.msg || fail "the linked file was not replaced"
fi
cp wug9.dat self9.dat
expect 0 "$vornwug" wug9.dat 1 9
cmp -s wug9.dat out.msg || fail "a datafile used as the output"
cp self9.dat wug9.dat

# A run stopped halfway (here waiting on a header that is a FIFO nobody
# writes) removes its temporary file; the old display stays.
if [ "$windows" = 0 ] && command -v mkfifo >/dev/null; then
    # (SIGINT is left out: a shell starts background jobs with it ignored.)
    for signal in TERM HUP; do
        rm -rf "$work/stopped" && mkdir "$work/stopped" && cd "$work/stopped" || exit 1
        printf '1\r\nx\r\n' >wug1.dat
        mkfifo header1.wug
        : >footer1.wug
        printf 'old' >news.msg
        $run "$vornwug" news.msg 1 1 >/dev/null 2>&1 &
        pid=$!
        tries=0
        while [ -z "$(ls -A | grep '\.tmp$')" ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
        [ $tries -lt 100 ] || fail "SIG$signal: the run never made its temporary file"
        kill -s "$signal" "$pid"
        tries=0
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
        if kill -0 "$pid" 2>/dev/null; then
            fail "SIG$signal did not end the run"
            kill -9 "$pid"
        fi
        wait "$pid" 2>/dev/null
        ls -A | grep -q '\.tmp$' && fail "SIG$signal: temporary file left behind"
        [ "$(cat news.msg)" = old ] || fail "SIG$signal: the display file changed"
        cd "$work" || exit 1
    done
fi

# wugsum on a folder.
mkdir -p folder.dat
expect 1 "$wugsum" folder.dat
printf 'ERROR! %s WUG file\007' "$folder" >want
same out want "wugsum on a folder"

finish "vornwug and wugsum"
