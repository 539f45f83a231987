#!/usr/bin/env bash
# wugview and the files a display file shows in place (Ctrl-A ", @INCLUDE@,
# @TYPE@, @MENU@), as a hostile display file would name them: standard
# output itself, files of the system that never end or wait, a FIFO, far
# more than any screen; and a text that ends at a zero byte while its file
# goes on. Each case must end, with the bytes a BBS caller would see and an
# honest exit status.
#
# Usage: safety_shown.sh WUGVIEW [PEAK_MEMORY]. WUG_SANITIZED=1 for a
# sanitizer build, whose memory is not measured. Cases whose file the system
# lacks (/proc/kmsg, unreadable without privileges) say SKIP and why.
set -u
wugview=$(realpath "$1")
peak_memory=${2:+$(realpath "$2")}
sanitized=${WUG_SANITIZED:-0}
work=$(mktemp -d)
failures=0
feeder=
cleanup() {
    [ -z "$feeder" ] || kill "$feeder" 2>/dev/null
    cd / && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM PIPE
ulimit -c 0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
skip() { echo "SKIP: $*"; }
# A run that would otherwise never end is stopped after this many seconds:
# a guard, not a measure (a run here takes well under one).
limit=20
cd "$work" || exit 1
mkdir text

# shown NAME WANT: standard output of the last run (in out) is WANT.
shown() { printf '%b' "$2" | cmp -s - out || fail "$1: shows $(head -c 120 out | od -c | head -3)"; }
# status NAME STATUS WANT
status() { [ "$2" -eq "$3" ] || fail "$1: exit $2, not $3"; }
# said NAME TEXT: standard error (in err) is exactly TEXT and a line end.
said() { printf '%s\n' "$2" | cmp -s - err || fail "$1: says $(head -c 300 err)"; }

echo "== a file shown in place that is the output being written"
printf 'hello\r\n' >x.msg
for _ in $(seq 30); do printf '@INCLUDE:/proc/self/fd/1@\r\n' >>x.msg; done
# A file-size limit stops a run that reads its own output before the disk
# fills (the signal then ends it); none is reached here.
for view in --plain --html; do
    (ulimit -f 20000; timeout "$limit" "$wugview" "$view" x.msg >out 2>err)
    got=$?
    status "included standard output ($view)" "$got" 0
    size=$(stat -c %s out)
    [ "$size" -lt 4096 ] || fail "included standard output ($view): $size bytes written"
    said "included standard output ($view)" \
        "wugview: /proc/self/fd/1: not shown in place: it is standard output, which wugview is writing"
    [ "$view" != --plain ] || shown "included standard output (--plain)" 'hello\n'"$(printf '\\n%.0s' $(seq 30))"
done
# Through a link of the text folder, Ctrl-A " names it too.
ln -s /proc/self/fd/1 text/out.msg
printf 'A\001"out.msg\r\nB\r\n' >a.msg
(ulimit -f 20000; timeout "$limit" "$wugview" --plain --text-dir text a.msg >out 2>err)
status "Ctrl-A \" standard output" $? 0
shown "Ctrl-A \" standard output" 'A\nB\n'
said "Ctrl-A \" standard output" \
    "wugview: text/out.msg: not shown in place: it is standard output, which wugview is writing"

echo "== a display file that is the output being written"
printf 'line\r\n' >f.msg
cp f.msg f.before
(ulimit -f 20000; timeout "$limit" "$wugview" --plain f.msg >>f.msg 2>err)
status "appended to itself" $? 1
cmp -s f.msg f.before || fail "appended to itself: f.msg holds $(stat -c %s f.msg) bytes"
said "appended to itself" "wugview: f.msg: is standard output itself; not shown"
(ulimit -f 20000; timeout "$limit" "$wugview" --plain - <f.msg >>f.msg 2>err)
status "standard input appended to itself" $? 1
cmp -s f.msg f.before || fail "standard input appended to itself: f.msg holds $(stat -c %s f.msg) bytes"
said "standard input appended to itself" "wugview: standard input: is standard output itself; not shown"

echo "== files of the system, a FIFO and a folder shown in place"
# /proc/kmsg waits for the kernel's next message; a file of the system of
# size 0 shows nothing, as the BBS shows nothing of it.
if [ -r /proc/kmsg ] && [ -f /proc/kmsg ]; then
    printf 'A@INCLUDE:/proc/kmsg@B\r\n' >k.msg
    timeout "$limit" "$wugview" --plain k.msg >out 2>err
    status "/proc/kmsg" $? 0
    shown "/proc/kmsg" 'AB\n'
else
    skip "/proc/kmsg: not a readable file here (needs root)"
fi
printf 'A@INCLUDE:/proc/version@B@TYPE:/proc/self/status@C\r\n' >p.msg
timeout "$limit" "$wugview" --plain p.msg >out 2>err
status "files of size 0" $? 0
shown "files of size 0" 'ABC\n'
mkfifo text/pipe.msg
mkdir text/folder.msg
printf 'A@INCLUDE:%%zpipe.msg@B@TYPE:%%zfolder.msg@C@INCLUDE:/dev/zero@D\r\n' >q.msg
timeout "$limit" "$wugview" --plain --text-dir text q.msg >out 2>err
status "FIFO, folder, device" $? 0
shown "FIFO, folder, device" 'ABCD\n'
said "FIFO, folder, device" "wugview: text/pipe.msg: not shown in place: not a regular file
wugview: text/folder.msg: not shown in place: not a regular file
wugview: /dev/zero: not shown in place: not a regular file"

echo "== all that files shown in place add is held to 64 MiB"
head -c 1048576 /dev/zero | tr '\0' x >text/mega.txt
: >big.msg
for _ in $(seq 70); do printf '@INCLUDE:%%zmega.txt@' >>big.msg; done
printf 'END\r\n' >>big.msg
timeout "$limit" "$wugview" --plain --text-dir text big.msg >out 2>err
status "70 MiB included" $? 0
xs=$(tr -cd x <out | wc -c)
[ "$xs" -eq $((64 << 20)) ] || fail "70 MiB included: $xs bytes of it shown, not 64 MiB"
tail -c 200 out | grep -q '^\[wugview: files shown in place pass 64 MiB; the rest is not shown\]$' ||
    fail "70 MiB included: no mark where it stops: $(tail -c 200 out | od -c | tail -4)"
[ "$(tail -c 4 out)" = "END" ] || [ "$(tail -c 5 out)" = "$(printf 'END\n')" ] ||
    fail "70 MiB included: the text after the codes is not shown"
said "70 MiB included" "wugview: text/mega.txt: not shown in full: the files shown in place come to more than 64 MiB; later ones are not shown either"

echo "== a file shown in place is read in flat memory"
if [ "$sanitized" = 0 ] && [ -n "$peak_memory" ]; then
    # Under the limit above, which would stop it.
    head -c $((60 << 20)) /dev/zero | tr '\0' y >text/huge.txt
    printf 'A@INCLUDE:%%zhuge.txt@B\r\n' >huge.msg
    direct=$("$peak_memory" "$wugview" --plain text/huge.txt)
    for view in --plain --html ''; do
        included=$("$peak_memory" "$wugview" $view --text-dir text huge.msg)
        [ "$included" -le $((direct + 1024)) ] ||
            fail "60 MiB included ($view): peak $included KiB, shown directly $direct KiB"
    done
    rm text/huge.txt
else
    skip "memory: not measured in a sanitizer build or without peak_memory"
fi

echo "== reading stops at a zero byte that has ended the text"
# The file goes on (a writer holds the FIFO open), but nothing after the
# zero byte is shown, so nothing more is read: the run ends at once.
mkfifo endless.msg
{
    printf 'A\000B\r\nC\r\n'
    exec sleep 60
} >endless.msg 2>/dev/null &
feeder=$!
timeout "$limit" "$wugview" --plain endless.msg >out 2>err
status "zero byte, file going on" $? 0
shown "zero byte, file going on" 'A\n'
kill "$feeder" 2>/dev/null
wait "$feeder" 2>/dev/null
feeder=
# A file shown in place is read no further than its zero byte either.
{
    printf 'I\000'
    head -c 1048576 /dev/zero
} >text/zero.txt
printf 'A@INCLUDE:%%zzero.txt@B\r\n' >z.msg
timeout "$limit" "$wugview" --plain --text-dir text z.msg >out 2>err
status "zero byte in place" $? 0
shown "zero byte in place" 'AIB\n'

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
