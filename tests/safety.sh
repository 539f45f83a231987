#!/usr/bin/env bash
# The real programs as an attacker and a failing machine would try them: links
# planted by another user, devices and descriptors named as the display file,
# a file mounted at its name, signals at every moment, memory and file-size
# limits, a full disk, a power cut's needs. Each case must end with the
# display file exactly as it was or completely renewed, no temporary file
# left, and an honest exit status.
#
# Usage: safety.sh VORNWUG WUGSUM [WUGVIEW WUGCHECK WUGMAKE] (by default the
# programs beside VORNWUG). WUG_SANITIZED=1 for a sanitizer build,
# which cannot run under a small address-space limit and whose crash reports
# end a process their own way. Cases that need root, a mount namespace, a
# loop device, strace or a sysctl say SKIP and why when they cannot run.
set -u
vornwug=$(realpath "$1")
wugsum=$(realpath "$2")
bin=$(dirname "$vornwug")
wugview=$(realpath "${3:-$bin/wugview}")
wugcheck=$(realpath "${4:-$bin/wugcheck}")
wugmake=$(realpath "${5:-$bin/wugmake}")
sanitized=${WUG_SANITIZED:-0}
# A sanitizer's own crash handlers would take the crash signals from the
# programs' clean-up; here the signals are what is tested.
[ "$sanitized" = 0 ] || export ASAN_OPTIONS="${ASAN_OPTIONS:-}:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"
work=$(mktemp -d)
failures=0
loop_device=
symlinks_before=

cleanup() {
    cd / || true
    [ -z "$loop_device" ] || losetup -d "$loop_device" 2>/dev/null
    [ -z "$symlinks_before" ] || echo "$symlinks_before" >/proc/sys/fs/protected_symlinks
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The machine is put back however the script ends.
trap 'exit 1' HUP INT TERM PIPE
ulimit -c 0

# Failures go to the standard error the script started with, which the cases
# that stop jobs by signals keep free of the shell's job reports.
exec 3>&2
fail() {
    echo "FAIL: $*" >&3
    failures=$((failures + 1))
}
skip() { echo "SKIP: $*"; }
is_root() { [ "$(id -u)" -eq 0 ]; }
# Why the cases that mount a file system in a namespace of their own cannot
# run here; nothing when they can.
cannot_mount() {
    if ! is_root; then
        echo "needs root"
    elif ! command -v mount >/dev/null; then
        echo "mount is not installed (Debian: apt-get install mount)"
    elif ! unshare -m true 2>/dev/null; then
        echo "no mount namespace (unshare -m) can be made here"
    fi
}
# Why strace cannot hold a run's system calls here; nothing when it can.
cannot_trace() {
    if ! command -v strace >/dev/null; then
        echo "strace is not installed (Debian: apt-get install strace)"
    elif ! strace -qq -o /dev/null true 2>/dev/null; then
        echo "strace cannot trace here (ptrace is not allowed)"
    fi
}

# The inputs of wugfile 1 and yesterday's display, in a fresh folder.
fresh() {
    rm -rf "$work/case" && mkdir "$work/case" && cd "$work/case" || exit 1
    printf '1\r\nx\r\n' >wug1.dat
    printf 'head\r\n' >header1.wug
    printf 'foot\r\n' >footer1.wug
    printf "yesterday's display" >news.msg
}

# The display those inputs give.
{
    printf '\001l\001n\001gVorn\001hWUG\001n\001g! \001h\001yv1.00\001k'
    printf '%59s' ''
    printf 'wDu\001n\r\n\r\nhead\r\n\001h\001bx\r\n\001nfoot\r\n'
    printf '\001m\001hV\001n\001morn\001hL\001n\001mabs\r\n\r\n\001n'
} >"$work/display"
printf "yesterday's display" >"$work/yesterday"

# check NAME STATUS WANT_STATUS [MESSAGE]: the status and the console text
# (in $work/console) of a run.
check() {
    local name=$1 status=$2 want=$3 message=${4-}
    [ "$status" -eq "$want" ] || fail "$name: exit $status, not $want: $(head -c 300 "$work/console")"
    if [ "$want" -ne 0 ] && [ -n "$message" ]; then
        printf '%s\007' "$message" | cmp -s - "$work/console" || fail "$name: console $(od -c "$work/console" | head -3)"
    fi
}
# holds FILE WANT NAME: the file holds exactly the bytes of WANT.
holds() { cmp -s "$1" "$2" || fail "$3: $1 holds $(head -c 80 "$1" | od -c | head -2)"; }
# no_temporary NAME FOLDER...: no temporary file of ours in the folders.
no_temporary() {
    local name=$1
    shift
    local left
    left=$(find "$@" -maxdepth 1 -name '.vornwug-*.tmp' 2>/dev/null)
    [ -z "$left" ] || fail "$name: temporary file left: $left"
}
run_vornwug() { "$vornwug" "$@" >"$work/console" 2>"$work/stderr"; }

echo "== links and devices at the output name"
fresh
# A link the system allows, to a file that does not exist yet: the run makes
# it, and a failed run leaves nothing.
mkdir text
ln -s text/new.msg new.msg
mv header1.wug header1.away
run_vornwug new.msg 1 1
check "failed run through a dangling link" $? 1 "ERROR! Opening header.wug"
[ ! -e text/new.msg ] || fail "a failed run left the file it made through a dangling link"
no_temporary "failed run through a dangling link" . text
mv header1.away header1.wug
run_vornwug new.msg 1 1
check "run through a dangling link" $? 0
holds text/new.msg "$work/display" "run through a dangling link"
[ -L new.msg ] || fail "the dangling link was replaced, not followed"

if ! is_root; then
    skip "planted links and block devices: needs root (a root run is what they attack)"
else
    # Another user's link in a sticky, world-writable folder, followed by root:
    # what the system refuses (fs.protected_symlinks) vornwug must refuse.
    protection=$(cat /proc/sys/fs/protected_symlinks 2>/dev/null || echo unknown)
    if [ "$protection" = 0 ]; then
        if echo 1 >/proc/sys/fs/protected_symlinks 2>/dev/null; then
            symlinks_before=0
            echo "(fs.protected_symlinks set to 1 for these cases, put back to 0 afterwards)"
            protection=1
        fi
    fi
    if [ "$protection" != 1 ] && [ "$protection" != 2 ]; then
        skip "links planted by another user: fs.protected_symlinks is $protection and cannot be set"
    else
        fresh
        mkdir -m 1777 "$work/shared"
        mkdir -m 700 "$work/secret"
        printf 'root only' >"$work/secret/file"
        ln -s "$work/secret/file" "$work/shared/news.msg"
        ln -s "$work/secret/made.msg" "$work/shared/made.msg"
        chown -h 65534:65534 "$work/shared/news.msg" "$work/shared/made.msg"
        run_vornwug "$work/shared/news.msg" 1 1
        check "another user's link to a root-only file" $? 1 "ERROR! Opening Output file"
        printf 'root only' | cmp -s - "$work/secret/file" || fail "the root-only file behind a planted link changed"
        run_vornwug "$work/shared/made.msg" 1 1
        check "another user's dangling link" $? 1 "ERROR! Opening Output file"
        [ ! -e "$work/secret/made.msg" ] || fail "a file was made through another user's dangling link"
        no_temporary "planted links" "$work/shared" "$work/secret"
        # Root's own link there is followed, as the system follows it.
        ln -s "$work/secret/file" "$work/shared/own.msg"
        run_vornwug "$work/shared/own.msg" 1 1
        check "root's own link in a sticky folder" $? 0
        holds "$work/secret/file" "$work/display" "root's own link in a sticky folder"
        rm -rf "$work/shared" "$work/secret"
    fi

    # A block device, named or behind a link: refused, not a byte written.
    fresh
    head -c 65536 /dev/zero >"$work/disk.img"
    cp "$work/disk.img" "$work/disk.before"
    if ! command -v losetup >/dev/null; then
        skip "block devices: losetup is not installed (Debian: apt-get install mount)"
    elif loop_device=$(losetup -f --show "$work/disk.img" 2>/dev/null) && [ -b "$loop_device" ]; then
        run_vornwug "$loop_device" 1 1
        check "a block device" $? 1 "ERROR! Opening Output file"
        ln -s "$loop_device" disk.msg
        run_vornwug disk.msg 1 1
        check "a link to a block device" $? 1 "ERROR! Opening Output file"
        losetup -d "$loop_device" && loop_device=
        holds "$work/disk.img" "$work/disk.before" "the disk behind a block device"
    else
        loop_device=
        skip "block devices: no loop device can be set up here"
    fi
fi

echo "== names of descriptors the run already has"
fresh
"$vornwug" /dev/stdout 1 1 2>"$work/stderr" | cat >piped
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "/dev/stdout into a pipe: exit $status: $(cat "$work/stderr")"
holds piped "$work/display" "/dev/stdout into a pipe"
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1; do
    printf 'old line\n' >log.txt
    inode=$(stat -c %i log.txt)
    "$vornwug" "$name" 1 1 >>log.txt 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "$name appended to a log: exit $status: $(cat "$work/stderr")"
    { printf 'old line\n' && cat "$work/display"; } >"$work/want"
    holds log.txt "$work/want" "$name appended to a log"
    [ "$(stat -c %i log.txt)" = "$inode" ] || fail "$name: the log behind standard output was replaced"
done
printf 'old line\n' >log.txt
"$vornwug" /dev/fd/3 1 1 3>>log.txt >"$work/console" 2>&1
check "/dev/fd/3 appended to a log" $? 0
holds log.txt "$work/want" "/dev/fd/3 appended to a log"
# A deleted file behind standard output: written to, never made again.
(
    exec >dead.txt
    rm dead.txt
    exec "$vornwug" /dev/stdout 1 1
)
check "/dev/stdout onto a deleted file" $? 0
[ -z "$(ls -A | grep dead)" ] || fail "/dev/stdout onto a deleted file made $(ls -A | grep dead)"
run_vornwug /dev/fd/7 1 1
check "a descriptor that is not open" $? 1 "ERROR! Opening Output file"
"$vornwug" /dev/fd/3 1 1 3<wug1.dat >"$work/console" 2>"$work/stderr"
check "a descriptor open for reading only" $? 1 "ERROR! Opening Output file"
printf '1\r\nx\r\n' | cmp -s - wug1.dat || fail "a descriptor open for reading was written"
no_temporary "descriptor names" .

echo "== the owner, group and mode of a replaced file"
fresh
chmod 4777 news.msg
run_vornwug news.msg 1 1
check "a set-user-ID display file" $? 0
[ "$(stat -c %a news.msg)" = 777 ] || fail "set-user-ID display file came out $(stat -c %a news.msg), not 777"
if is_root; then
    chown 12345:23456 news.msg
    chmod 6755 news.msg
    run_vornwug news.msg 1 1
    check "another user's display file" $? 0
    [ "$(stat -c '%u:%g %a' news.msg)" = "12345:23456 755" ] ||
        fail "another user's 6755 display file came out $(stat -c '%u:%g %a' news.msg), not 12345:23456 755"
    holds news.msg "$work/display" "another user's display file"
else
    skip "another user's display file: needs root to give the new file away"
fi

echo "== a display file mounted at its name"
fresh
why=$(cannot_mount)
if [ -n "$why" ]; then
    skip "a mounted display file: $why"
else
    head -c 1000 /dev/zero | tr '\0' o >"$work/mounted"
    unshare -m sh -c 'mount --bind "$1" news.msg || exit 99
        "$2" news.msg 1 1 >"$3/console" 2>&1; status=$?
        ls -A >"$3/listing"; exit $status' sh "$work/mounted" "$vornwug" "$work"
    status=$?
    if [ "$status" -eq 99 ]; then
        skip "a mounted display file: the bind mount failed"
    else
        check "a mounted display file" "$status" 0
        holds "$work/mounted" "$work/display" "a mounted display file"
        holds news.msg "$work/yesterday" "the file under the mount"
        grep -q '\.tmp$' "$work/listing" && fail "a mounted display file: temporary file left"
    fi
fi

# start_stalled: starts vornwug on a header that is a FIFO nobody writes to,
# with every signal at its default action, and waits until its temporary
# file exists. The pid is in $pid.
start_stalled() {
    fresh
    rm header1.wug && mkfifo header1.wug
    env --default-signal "$vornwug" news.msg 1 1 >/dev/null 2>&1 &
    pid=$!
    local tries=0
    while [ -z "$(find . -maxdepth 1 -name '.vornwug-*.tmp')" ] && [ $tries -lt 200 ]; do
        sleep 0.02
        tries=$((tries + 1))
    done
    [ $tries -lt 200 ] || fail "the run never made its temporary file"
}
# ended NAME: the stopped run left what it found.
ended() {
    no_temporary "$1" .
    holds news.msg "$work/yesterday" "$1: the display file"
}

echo "== every signal that ends the process"
signals="HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT XCPU VTALRM PROF IO PWR SYS"
first_rt=$(kill -l RTMIN)
last_rt=$(kill -l RTMAX)
for ((number = first_rt; number <= last_rt; number++)); do signals="$signals $number"; done
for signal in $signals; do
    exec 2>/dev/null
    number=$signal
    case $signal in [0-9]*) ;; *) number=$(kill -l "$signal") ;; esac
    start_stalled
    kill -n "$number" "$pid"
    tries=0
    while kill -0 "$pid" 2>/dev/null && [ $tries -lt 200 ]; do
        sleep 0.02
        tries=$((tries + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "signal $signal did not end the run"
        kill -9 "$pid"
    fi
    { wait "$pid"; } 2>/dev/null
    status=$?
    ended "signal $signal"
    # Under a sanitizer a crash signal ends the run through its report.
    if [ "$sanitized" = 0 ] && [ "$status" -ne $((128 + number)) ]; then
        fail "signal $signal: exit $status, not $((128 + number))"
    fi
done
exec 2>&3

# A file-size limit fails the write instead of ending the run by XFSZ.
fresh
head -c 300000 /dev/zero | tr '\0' h >header1.wug
(
    ulimit -f 64
    exec "$vornwug" news.msg 1 1 >"$work/console" 2>"$work/stderr"
)
check "a file-size limit" $? 1 "ERROR! Writing Output file"
no_temporary "a file-size limit" .
holds news.msg "$work/yesterday" "a file-size limit"

# A signal in the moment the temporary file has just been made: the system
# call that makes it is held at its return (strace), and the signal is sent
# then.
why=$(cannot_trace)
if [ -n "$why" ]; then
    skip "a signal as the temporary file is made: $why"
else
    fresh
    ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 strace -qq -o /dev/null -e trace=openat \
        -e inject=openat:delay_exit=300000 "$vornwug" news.msg 1 1 >/dev/null 2>&1 &
    tracer=$!
    tries=0
    while [ -z "$(find . -maxdepth 1 -name '.vornwug-*.tmp')" ] && [ $tries -lt 1000 ]; do
        sleep 0.01
        tries=$((tries + 1))
    done
    traced=$(cat "/proc/$tracer/task/$tracer/children" 2>/dev/null || pgrep -P "$tracer")
    if [ $tries -ge 1000 ] || [ -z "$traced" ]; then
        fail "a signal as the temporary file is made: the run never made it"
        kill -9 "$tracer" 2>/dev/null
    else
        kill -TERM $traced
    fi
    wait "$tracer"
    status=$?
    [ "$status" -eq 143 ] || fail "a signal as the temporary file is made: exit $status, not 143"
    ended "a signal as the temporary file is made"
fi

echo "== memory running out"
if [ "$sanitized" = 1 ]; then
    skip "memory limits: a sanitizer build needs far more address space than any limit tested"
else
    # From below the limit at which the programs can start to above the one
    # they need, so that memory runs out in every step in turn.
    fresh
    # wugsum's reader takes a block as large as the file needs, up to its
    # largest: a file that fills it is one whose reading can run out.
    head -c 262144 /dev/zero | tr '\0' 'x' | fold -w 70 >large.dat
    declare -A finished=() failed=()
    for ((limit = 1024; limit <= 8192; limit += 32)); do
        for program in vornwug wugsum; do
            printf "yesterday's display" >news.msg
            if [ $program = vornwug ]; then
                (ulimit -v $limit && exec "$vornwug" news.msg 1 1 >"$work/console" 2>"$work/stderr")
            else
                (ulimit -v $limit && exec "$wugsum" large.dat >"$work/console" 2>"$work/stderr")
            fi 2>/dev/null
            status=$?
            name="$program under ulimit -v $limit"
            no_temporary "$name" . && rm -f .vornwug-*.tmp
            outcome="$program $status $(tr -d '\007' <"$work/console" | tr '\r\n' '  ')"
            case "$outcome" in
            # The system could not load the program: it never ran.
            "$program 127 ") grep -q 'while loading shared libraries\|cannot allocate TLS' "$work/stderr" ||
                fail "$name: exit 127: $(cat "$work/stderr")" ;;
            # Memory ran out before the first step: standard error says so.
            "vornwug 1 ")
                grep -qx 'vornwug: memory ran out' "$work/stderr" || fail "$name: exit 1: $(cat "$work/stderr")"
                holds news.msg "$work/yesterday" "$name"
                failed[$program]="${failed[$program]:-}(before the first step);"
                ;;
            "vornwug 0 ")
                holds news.msg "$work/display" "$name"
                finished[$program]=1
                ;;
            "vornwug 1 ERROR! "*)
                holds news.msg "$work/yesterday" "$name"
                failed[$program]="${failed[$program]:-}${outcome#vornwug 1 };"
                ;;
            "wugsum 0 "*"There is a total of 0 WUGs in large.dat"*) finished[$program]=1 ;;
            "wugsum 1 ERROR! "* | "wugsum 1 ") failed[$program]="${failed[$program]:-}${outcome#wugsum 1 };" ;;
            *) fail "$name: exit $status: $(od -c "$work/console" | head -2) $(head -c 200 "$work/stderr")" ;;
            esac
        done
    done
    for program in vornwug wugsum; do
        [ -n "${finished[$program]:-}" ] || fail "$program never finished under any limit tested"
        [ -n "${failed[$program]:-}" ] || fail "memory never ran out in a run of $program: the limits tested nothing"
        echo "$program: messages when memory ran out: $(echo "${failed[$program]:-}" | tr ';' '\n' | sort -u | grep . | tr '\n' ';')"
    done
fi

echo "== an endless header and a full disk"
# feed_endless: a header that never ends, fed by yes.
feed_endless() {
    rm -f header1.wug && mkfifo header1.wug
    yes >header1.wug 2>/dev/null &
    feeder=$!
}
stop_feeding() {
    kill "$feeder" 2>/dev/null
    wait "$feeder" 2>/dev/null
}
fresh
feed_endless
timeout 60 "$vornwug" /dev/full 1 1 >"$work/console" 2>"$work/stderr"
check "an endless header into a full device" $? 1 "ERROR! Writing Output file"
stop_feeding
fresh
feed_endless
(
    ulimit -f 1024
    exec timeout 60 "$vornwug" news.msg 1 1 >"$work/console" 2>"$work/stderr"
)
check "an endless header under a file-size limit" $? 1 "ERROR! Writing Output file"
stop_feeding
no_temporary "an endless header under a file-size limit" .
holds news.msg "$work/yesterday" "an endless header under a file-size limit"
why=$(cannot_mount)
if [ -n "$why" ]; then
    skip "a full disk on a small tmpfs: $why"
else
    fresh
    mkdir small
    unshare -m sh -c 'mount -t tmpfs -o size=256k wugfull small || exit 99
        cp wug1.dat footer1.wug news.msg small/ && cd small && mkfifo header1.wug || exit 98
        yes >header1.wug 2>/dev/null &
        timeout 60 "$1" news.msg 1 1 >"$2/console" 2>"$2/stderr"; status=$?
        kill $! 2>/dev/null
        ls -A >"$2/listing"; cp news.msg "$2/left.msg"; exit $status' sh "$vornwug" "$work"
    status=$?
    if [ "$status" -eq 99 ]; then
        skip "a full disk: the tmpfs could not be mounted"
    else
        check "an endless header onto a full disk" "$status" 1 "ERROR! Writing Output file"
        grep -q '\.tmp$' "$work/listing" && fail "a full disk: temporary file left"
        holds "$work/left.msg" "$work/yesterday" "a full disk"
    fi
fi

echo "== the new file on the disk before the rename, the rename after it"
why=$(cannot_trace)
if [ -n "$why" ]; then
    skip "syncing, seen in the system calls: $why"
else
    fresh
    # (A leak check cannot run under a tracer.)
    ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 strace -qq -y -o "$work/calls" \
        -e trace=fsync,fdatasync,rename,renameat,renameat2 "$vornwug" news.msg 1 1 >"$work/console" 2>&1
    check "a run under strace" $? 0
    holds news.msg "$work/display" "a run under strace"
    # The temporary file synced, then renamed, then its folder synced.
    order=$(sed -n -e 's/.*sync([0-9]*<[^>]*\.vornwug-[^>]*\.tmp>).*/file/p' \
        -e 's/^rename.*\.vornwug-.*news\.msg.*/rename/p' \
        -e "s|.*sync([0-9]*<$work/case>).*|folder|p" "$work/calls" | tr '\n' ' ')
    [ "$order" = "file rename folder " ] || fail "syncing: the calls were '$order': $(cat "$work/calls")"
fi

# wugmake onto a file that refuses a write (a file-size limit, a full disk)
# with an input that never ends: it stops at the first refused write and
# leaves nothing behind.
wugmake_stops_at_a_failed_write() {
    echo "== wugmake writing onto a limit with an endless input"
    if [ -z "$wugmake" ]; then
        skip "wugmake and a failed write: wugmake not given"
        return
    fi
    fresh
    printf 'old datafile' >out.dat
    (
        ulimit -f 64
        yes 'a line' | exec timeout 60 "$wugmake" -o out.dat --from paragraphs >"$work/console" 2>"$work/stderr"
    )
    status=$?
    [ "$status" -eq 1 ] || fail "wugmake under a file-size limit: exit $status, not 1: $(head -c 300 "$work/stderr")"
    grep -qx 'wugmake: out.dat: cannot be written; nothing written' "$work/stderr" ||
        fail "wugmake under a file-size limit said: $(head -c 300 "$work/stderr")"
    printf 'old datafile' | cmp -s - out.dat || fail "wugmake under a file-size limit changed the old datafile"
    [ -z "$(find . -maxdepth 1 -name '.wugmake-*.tmp')" ] || fail "wugmake under a file-size limit left a temporary file"
    local why
    why=$(cannot_mount)
    if [ -n "$why" ]; then
        skip "wugmake onto a full disk: $why"
        return
    fi
    fresh
    mkdir small
    unshare -m sh -c 'mount -t tmpfs -o size=256k wugfull small || exit 99
        yes "a line" | timeout 60 "$1" -o small/out.dat --from paragraphs >"$2/console" 2>"$2/stderr"; status=$?
        ls -A small >"$2/listing"; exit $status' sh "$wugmake" "$work"
    status=$?
    if [ "$status" -eq 99 ]; then
        skip "wugmake onto a full disk: the tmpfs could not be mounted"
        return
    fi
    [ "$status" -eq 1 ] || fail "wugmake onto a full disk: exit $status, not 1: $(head -c 300 "$work/stderr")"
    grep -qx 'wugmake: small/out.dat: cannot be written; nothing written' "$work/stderr" ||
        fail "wugmake onto a full disk said: $(head -c 300 "$work/stderr")"
    [ ! -s "$work/listing" ] || fail "wugmake onto a full disk left: $(cat "$work/listing")"
}

# run_writer WRITER NAME: one of the three writers replacing NAME, made
# beforehand by make_for_writer (its inputs are in the current folder).
make_for_writer() {
    case $1 in
    vornwug) printf "yesterday's display" >"$2" ;;
    wugmake) printf 'old datafile' >"$2" ;;
    wugcheck) wrong_count >"$2" ;;
    esac
}
run_writer() {
    case $1 in
    vornwug) "$vornwug" "$2" 1 1 >"$work/console" 2>"$work/stderr" ;;
    wugmake)
        "$wugmake" -o "$2" quote.txt >"$work/console" 2>"$work/stderr"
        set -- $?
        # Its summary, which every run gives.
        sed -i '/^wugmake: 1 entry read, 1 WUG written, /d' "$work/stderr"
        return "$1"
        ;;
    wugcheck) "$wugcheck" --fix-count "$2" >"$work/console" 2>"$work/stderr" ;;
    esac
}
# renewed WRITER NAME: NAME holds what the writer makes of its inputs.
renewed() {
    case $1 in
    vornwug) holds "$2" "$work/display" "vornwug renewing $2" ;;
    wugmake) holds "$2" made.dat "wugmake renewing $2" ;;
    wugcheck) right_count | holds_text "$2" "wugcheck --fix-count renewing $2" ;;
    esac
}
writer_inputs() {
    printf 'a line\n' >quote.txt
    "$wugmake" -o made.dat quote.txt 2>/dev/null || fail "wugmake into a file"
}

# Each writer gives the new file the old one's owner and group, set rather
# than left to the folder: root's 0660 root:root file in a set-group-ID
# folder of another group stays root:root. A process that may not give the
# file away keeps them by rewriting it in place.
writers_keep_owner_and_group() {
    echo "== the owner and group of a replaced file, in a set-group-ID folder"
    if ! is_root; then
        skip "owner and group in a set-group-ID folder: needs root (whose runs would change the group)"
        return
    fi
    fresh
    writer_inputs
    mkdir shared && chgrp 23456 shared && chmod 2775 shared
    local writer inode
    for writer in vornwug wugmake wugcheck; do
        make_for_writer $writer shared/file.dat
        chown 0:0 shared/file.dat && chmod 660 shared/file.dat
        run_writer $writer shared/file.dat
        says "$writer in a set-group-ID folder" $? 0 ""
        renewed $writer shared/file.dat
        [ "$(stat -c '%a %u:%g' shared/file.dat)" = "660 0:0" ] ||
            fail "$writer in a set-group-ID folder: the file came out $(stat -c '%a %u:%g' shared/file.dat), not 660 0:0"
    done
    no_temporaries "a set-group-ID folder" shared
    if ! command -v setpriv >/dev/null; then
        skip "another user's file, replaced by a user who may not give it away: setpriv is not installed"
        return
    fi
    # The file is another user's, writable by the group of the user who
    # runs the writer: that user cannot give a new file away, so the old
    # one is rewritten, owner, group and all.
    chmod 711 "$work" && chown 4321:4321 . shared && chmod 755 shared
    local status
    for writer in vornwug wugmake wugcheck; do
        make_for_writer $writer shared/file.dat
        chown 65534:4321 shared/file.dat && chmod 664 shared/file.dat
        inode=$(stat -c %i shared/file.dat)
        case $writer in
        vornwug) setpriv --reuid 4321 --regid 4321 --clear-groups "$vornwug" shared/file.dat 1 1 ;;
        wugmake) setpriv --reuid 4321 --regid 4321 --clear-groups "$wugmake" -o shared/file.dat quote.txt ;;
        wugcheck) setpriv --reuid 4321 --regid 4321 --clear-groups "$wugcheck" --fix-count shared/file.dat ;;
        esac >"$work/console" 2>"$work/stderr"
        status=$?
        [ "$status" -eq 0 ] || fail "$writer on another user's file: exit $status: $(head -c 300 "$work/stderr")"
        renewed $writer shared/file.dat
        [ "$(stat -c '%a %u:%g %i' shared/file.dat)" = "664 65534:4321 $inode" ] ||
            fail "$writer on another user's file: it came out $(stat -c '%a %u:%g, inode %i' shared/file.dat), not 664 65534:4321, inode $inode"
    done
    no_temporaries "another user's file" shared
}

# A file-size limit reached on standard output or on a spool is a failed
# write, said as such, with status 1: never the end of the process by XFSZ.
size_limit_fails_writes() {
    echo "== a file-size limit on standard output and on a spool"
    fresh
    mkdir spool $'sp\033ool'
    yes 'a line of a quote' | head -n 8000 >quotes.txt
    printf 'a line\n' >quote.txt
    "$wugmake" -o big.dat quotes.txt 2>/dev/null || fail "a size limit: the datafile could not be made"
    cp big.dat big.msg
    head -c 70000 /dev/zero >past.txt
    local runs=(
        "wugmake into a file|wugmake: standard output: cannot be put aside in spool: File too large; nothing written"
        "wugmake onto a file past the limit|wugmake: standard output: cannot be written; nothing written"
        "wugview --entries from standard input|wugview: standard input: cannot be put aside in spool: File too large"
        # The folder is a name from outside, its control bytes shown.
        "wugmake into a file, a control byte in TMPDIR|wugmake: standard output: cannot be put aside in sp?ool: File too large; nothing written"
        "wugview --entries, a control byte in TMPDIR|wugview: standard input: cannot be put aside in sp?ool: File too large"
        "wugview into a file|wugview: standard output: File too large"
        # They say nothing of a standard output that fails, as of a full disk.
        "wugsum onto a file past the limit|"
        "wugcheck onto a file past the limit|"
    )
    local run name want status
    for run in "${runs[@]}"; do
        name=${run%%|*}
        want=${run#*|}
        (
            ulimit -f 64
            export TMPDIR=spool
            case $name in *"control byte"*) TMPDIR=$'sp\033ool' ;; esac
            case $name in
            "wugmake into a file"*) exec "$wugmake" quotes.txt >out.txt ;;
            "wugmake onto a file past the limit") exec "$wugmake" quote.txt >>past.txt ;;
            "wugview --entries"*) exec "$wugview" --entries 2 - <big.dat >/dev/null ;;
            "wugview into a file") exec "$wugview" --plain big.msg >out.txt ;;
            "wugsum onto a file past the limit") exec "$wugsum" big.dat >>past.txt ;;
            "wugcheck onto a file past the limit") exec "$wugcheck" big.dat >>past.txt ;;
            esac
        ) 2>"$work/stderr"
        status=$?
        [ "$status" -eq 1 ] || fail "$name under a file-size limit: exit $status, not 1: $(head -c 300 "$work/stderr")"
        [ -z "$want" ] || grep -qxF "$want" "$work/stderr" ||
            fail "$name under a file-size limit said: $(head -c 300 "$work/stderr")"
    done
}

# A spool folder that fills up is named in the message, with the reason and
# what to do; one that cannot be used at all leaves the input in memory.
spool_folder_full() {
    echo "== a full spool folder"
    local why
    why=$(cannot_mount)
    if [ -n "$why" ]; then
        skip "a full spool folder on a small tmpfs: $why"
        return
    fi
    fresh
    yes 'a line of a quote' | head -n 8000 >quotes.txt
    "$wugmake" -o big.dat quotes.txt 2>/dev/null || fail "a full spool: the datafile could not be made"
    mkdir small
    unshare -m sh -c 'mount -t tmpfs -o size=64k wugfull small || exit 99
        export TMPDIR=small
        "$1" quotes.txt >/dev/null 2>"$3/made.err"; echo $? >"$3/made.status"
        "$1" <quotes.txt >/dev/null 2>"$3/stdin.err"; echo $? >"$3/stdin.status"
        "$2" --entries 2 - <big.dat >/dev/null 2>"$3/view.err"; echo $? >"$3/view.status"
        ls -A small >"$3/listing"' sh "$wugmake" "$wugview" "$work"
    if [ $? -eq 99 ]; then
        skip "a full spool folder: the tmpfs could not be mounted"
        return
    fi
    local full="cannot be put aside in small: No space left on device (set TMPDIR for another folder)"
    local run name
    for run in "made|wugmake: standard output: $full; nothing written" \
        "stdin|wugmake: standard input: $full
wugmake: nothing written" "view|wugview: standard input: $full"; do
        name=${run%%|*}
        [ "$(cat "$work/$name.status")" = 1 ] || fail "a full spool ($name): exit $(cat "$work/$name.status"), not 1"
        printf '%s\n' "${run#*|}" | cmp -s - "$work/$name.err" ||
            fail "a full spool ($name) said: $(head -c 300 "$work/$name.err")"
    done
    [ ! -s "$work/listing" ] || fail "a full spool folder was left holding: $(cat "$work/listing")"
    # A folder that is not there: the input is held in memory instead.
    TMPDIR=missing "$wugview" --plain --entries 2 - <big.dat >shown.txt 2>"$work/stderr"
    says "wugview --entries with no spool folder" $? 0 ""
    "$wugview" --plain --entries 2 - <big.dat | cmp -s - shown.txt ||
        fail "wugview --entries with no spool folder showed other text"
    TMPDIR=missing "$wugmake" <quotes.txt >made.dat 2>"$work/stderr"
    [ $? -eq 0 ] || fail "wugmake with no spool folder: $(head -c 300 "$work/stderr")"
    holds made.dat big.dat "wugmake with no spool folder"
}

# A file with another name (a hard link) is renewed under the name given,
# in one step as any other; the other name keeps the old bytes, and the
# writer says so and what to do.
writers_with_hard_links() {
    echo "== a replaced file with other names (hard links)"
    fresh
    writer_inputs
    local writer others want status
    for writer in vornwug wugmake wugcheck; do
        for others in 1 2; do
            make_for_writer $writer file.dat
            cp file.dat "$work/old"
            ln -f file.dat second.dat
            rm -f third.dat
            [ $others = 1 ] || ln file.dat third.dat
            run_writer $writer file.dat
            status=$?
            renewed $writer file.dat
            holds second.dat "$work/old" "$writer: the other name of a renewed file"
            if [ $others = 1 ]; then
                want="1 other name (a hard link) still holds the old file, as only this name was renamed over; for it to show the new one, make it a symbolic link to this name"
            else
                want="2 other names (hard links) still hold the old file, as only this name was renamed over; for them to show the new one, make them symbolic links to this name"
            fi
            case $writer in
            vornwug) says "vornwug onto a file with $others other name(s)" $status 0 "vornwug: replaced file.dat in $PWD: $want" ;;
            wugmake)
                [ $status -eq 0 ] || fail "wugmake onto a file with $others other name(s): exit $status"
                tail -n 1 "$work/stderr" | grep -qxF "wugmake: file.dat: $want" ||
                    fail "wugmake onto a file with $others other name(s) said: $(cat "$work/stderr")"
                ;;
            wugcheck)
                [ $status -eq 0 ] || fail "wugcheck --fix-count onto a file with $others other name(s): exit $status"
                grep -qxF "file.dat:1: warning: $want" "$work/console" ||
                    fail "wugcheck --fix-count onto a file with $others other name(s) said: $(cat "$work/console")"
                ;;
            esac
        done
    done
    # One name alone: nothing to say.
    make_for_writer vornwug alone.msg
    run_writer vornwug alone.msg
    says "vornwug onto a file with one name" $? 0 ""
    no_temporaries "hard links" .
}

# Every program under address-space limits from where the loader can start
# it to above what it needs: each run either succeeds or says that memory
# ran out (or what else failed) and fails with 1; never a signal, never a
# temporary file left. The limits step through the range where memory runs
# out in the C++ runtime, the programs' static objects and their work.
every_program_under_memory_limits() {
    echo "== every program under memory limits"
    if [ "$sanitized" = 1 ]; then
        skip "memory limits for every program: a sanitizer build needs far more address space than any limit tested"
        return
    fi
    if [ -z "$wugmake" ]; then
        skip "memory limits for every program: wugview, wugcheck and wugmake not given"
        return
    fi
    fresh
    "$vornwug" news.msg 1 1 >/dev/null 2>&1 || fail "memory limits: the display file could not be made"
    cp news.msg "$work/display.msg"
    head -c 262144 /dev/zero | tr '\0' 'x' | fold -w 70 >large.dat
    yes 'a line of a quote' | head -n 20000 >quotes.txt
    "$wugmake" -o checked.dat quotes.txt 2>/dev/null || fail "memory limits: the datafile could not be made"
    printf '7\r\n;\r\nx\r\n;\r\ny\r\n;\r\n' >fix.dat
    local limits limit program status name outcome
    declare -A finished=() ran_out=()
    limits="$(seq 2400 16 6800) 7168 8192 12288 16384 65536"
    for limit in $limits; do
        for program in vornwug wugsum wugview wugview-entries wugcheck wugcheck-fix wugmake wugmake-stdout; do
            cp "$work/display.msg" news.msg
            printf '7\r\n;\r\nx\r\n;\r\ny\r\n;\r\n' >fix.dat
            (
                ulimit -v "$limit" || exit 98
                case $program in
                vornwug) exec "$vornwug" news.msg 2 1 ;;
                wugsum) exec "$wugsum" large.dat ;;
                wugview) exec "$wugview" news.msg ;;
                wugview-entries) exec "$wugview" --entries 2 - <large.dat ;;
                wugcheck) exec "$wugcheck" checked.dat ;;
                wugcheck-fix) exec "$wugcheck" --fix-count fix.dat ;;
                wugmake) exec "$wugmake" -o made.dat quotes.txt ;;
                wugmake-stdout) exec "$wugmake" <quotes.txt ;;
                esac
            ) >"$work/console" 2>"$work/stderr"
            status=$?
            name="$program under ulimit -v $limit"
            left=$(find . -maxdepth 1 -name '.*.tmp')
            [ -z "$left" ] || { fail "$name: temporary file left: $left" && rm -f $left; }
            case $status in
            0) finished[$program]=1 ;;
            1) if [ ! -s "$work/stderr" ] && [ ! -s "$work/console" ]; then
                fail "$name: exit 1 without a word"
            fi
                grep -q 'memory ran out\|Cannot allocate memory' "$work/stderr" && ran_out[$program]=1 ;;
            # The system could not load the program: it never ran.
            127) grep -q 'while loading shared libraries\|cannot allocate TLS' "$work/stderr" ||
                fail "$name: exit 127: $(head -c 300 "$work/stderr")" ;;
            *) fail "$name: exit $status: $(head -c 300 "$work/stderr")" ;;
            esac
        done
    done
    for program in vornwug wugsum wugview wugview-entries wugcheck wugcheck-fix wugmake wugmake-stdout; do
        [ -n "${finished[$program]:-}" ] || fail "$program never finished under any limit tested"
        [ -n "${ran_out[$program]:-}" ] || fail "memory never ran out in a run of $program: the limits tested nothing"
    done
}

# A name or option value with an escape sequence and C1 controls (raw and
# in UTF-8), in every message of every program: none of their bytes reach
# the terminal.
names_shown_visibly() {
    echo "== control bytes in names and option values"
    if [ -z "$wugmake" ]; then
        skip "names in every program: wugview, wugcheck and wugmake not given"
        return
    fi
    fresh
    local name=$'wug\e]0;title\a\x9b2J\xc2\x9b2J.dat' run
    printf '1\r\n;\r\nx\r\n;\r\n' >"$name"
    local runs=(
        "vornwug|missing/$name 1 1"
        "wugsum|$name"
        "wugsum|missing/$name"
        "wugview|missing/$name"
        "wugview|--entries|$name"
        "wugcheck|missing/$name"
        "wugcheck|--type|$name|$name"
        "wugmake|missing/$name"
        "wugmake|-o|missing/$name|$name"
        "wugmake|--from|$name"
    )
    for run in "${runs[@]}"; do
        local program=${run%%|*} args
        IFS='|' read -r -a args <<<"${run#*|}"
        [ "$program" != vornwug ] || IFS=' ' read -r -a args <<<"${run#*|}"
        "${!program}" "${args[@]}" >"$work/console" 2>"$work/stderr"
        if LC_ALL=C grep -q $'\e\|\x9b' "$work/console" "$work/stderr"; then
            fail "$program ${args[*]}: a control byte of the name reached the terminal: $(cat "$work/console" "$work/stderr" | od -c | head -4)"
        fi
        grep -q 'wug?]0;title?' "$work/console" "$work/stderr" ||
            fail "$program: the name was not shown: $(cat "$work/console" "$work/stderr" | od -c | head -4)"
    done
}


# The writers of wugcheck --fix-count and wugmake -o beside vornwug's.
# A datafile whose count line is wrong, and the same with it put right.
wrong_count() { printf '3\r\n;\r\na wug\r\n;\r\n'; }
right_count() { printf '1\r\n;\r\na wug\r\n;\r\n'; }
changed_meanwhile="count line not changed: it changed while it was being checked; nothing was written"
# holds_text FILE NAME: the file holds exactly what standard input gives.
holds_text() { cmp -s - "$1" || fail "$2: $1 holds $(head -c 80 "$1" | od -c | head -2)"; }
# says NAME STATUS WANT_STATUS LINE: a run of a new program, its status and
# its one line on standard error (none when LINE is empty).
says() {
    [ "$2" -eq "$3" ] || fail "$1: exit $2, not $3: $(head -c 300 "$work/stderr")"
    if [ -z "$4" ]; then
        [ ! -s "$work/stderr" ] || fail "$1: said $(head -c 300 "$work/stderr")"
    else
        printf '%s\n' "$4" | cmp -s - "$work/stderr" || fail "$1: said $(head -c 300 "$work/stderr")"
    fi
}
no_temporaries() {
    local left
    left=$(find "$2" -maxdepth 1 -name '.*.tmp' 2>/dev/null)
    [ -z "$left" ] || fail "$1: temporary file left: $left"
}

writers_descriptor_spellings() {
    echo "== descriptors the run was given, however the name spells them"
    if [ ! -d /proc/self/fd ]; then
        skip "descriptors in other spellings: /proc is not mounted, so the system shows no descriptors"
        return
    fi
    fresh
    printf 'a line\n' >quote.txt
    "$wugmake" -o made.dat quote.txt 2>/dev/null || fail "wugmake into a file"
    ln -s /dev/stdout to-stdout
    ln -s /proc/self/fd/1 to-fd
    local program name status want
    for program in vornwug wugmake; do
        for name in //dev/stdout /dev/./stdout /dev/fd/../fd/1 own-pid to-stdout to-fd; do
            printf 'old line\n' >log.txt
            inode=$(stat -c %i log.txt)
            (
                spelled=$name
                [ "$name" != own-pid ] || spelled=/proc/$BASHPID/fd/1
                if [ $program = vornwug ]; then
                    exec "$vornwug" "$spelled" 1 1 >>log.txt 2>"$work/stderr"
                else
                    exec "$wugmake" -o "$spelled" quote.txt >>log.txt 2>/dev/null
                fi
            )
            status=$?
            want=$work/display
            [ $program = vornwug ] || want=made.dat
            [ "$status" -eq 0 ] || fail "$program onto $name appended to a log: exit $status"
            { printf 'old line\n' && cat "$want"; } | holds_text log.txt "$program onto $name appended to a log"
            [ "$(stat -c %i log.txt)" = "$inode" ] || fail "$program onto $name: the log was replaced"
        done
    done
    no_temporaries "descriptor spellings" .
    # Another user's link to one, in a sticky, world-writable folder: refused
    # as the system refuses to follow it.
    local protection
    protection=$(cat /proc/sys/fs/protected_symlinks 2>/dev/null || echo unknown)
    if ! is_root || { [ "$protection" != 1 ] && [ "$protection" != 2 ]; }; then
        skip "another user's link to /dev/stdout: needs root and fs.protected_symlinks"
        return
    fi
    mkdir -m 1777 shared
    ln -s /dev/stdout shared/out.msg
    chown -h 65534:65534 shared/out.msg
    "$vornwug" shared/out.msg 1 1 >"$work/console" 2>"$work/stderr"
    check "another user's link to /dev/stdout" $? 1 "ERROR! Opening Output file"
}

writers_fifo_without_reader() {
    echo "== a FIFO nobody reads as the output"
    fresh
    mkfifo out.msg
    timeout 20 "$vornwug" out.msg 1 1 >"$work/console" 2>"$work/stderr"
    check "vornwug into a FIFO nobody reads" $? 1 "ERROR! Opening Output file"
    printf 'a line\n' >quote.txt
    timeout 20 "$wugmake" -o out.msg quote.txt >"$work/console" 2>"$work/stderr"
    status=$?
    [ "$status" -eq 1 ] || fail "wugmake -o into a FIFO nobody reads: exit $status"
    grep -q '^wugmake: out.msg: cannot be created: ' "$work/stderr" ||
        fail "wugmake -o into a FIFO nobody reads said $(head -c 300 "$work/stderr")"
    # With a reader it is written as before.
    exec 5<>out.msg 6<out.msg
    "$vornwug" out.msg 1 1 >"$work/console" 2>"$work/stderr"
    check "vornwug into a FIFO with a reader" $? 0
    exec 5>&-
    cat <&6 >got
    exec 6<&-
    holds got "$work/display" "vornwug into a FIFO with a reader"
}

writers_long_folder() {
    echo "== a folder whose path is longer than PATH_MAX"
    fresh
    local part
    part=$(printf 'd%.0s' {1..200})
    mkdir deep && cd deep || exit 1
    for ((i = 0; i < 25; i++)); do mkdir "$part" && cd "$part" || exit 1; done
    [ "$(pwd | wc -c)" -gt 4096 ] || fail "the deep folder is only $(pwd | wc -c) bytes long"
    cp "$work/case/wug1.dat" "$work/case/header1.wug" "$work/case/footer1.wug" "$work/case/news.msg" .
    run_vornwug news.msg 1 1
    check "vornwug replacing a display file beyond PATH_MAX" $? 0
    holds news.msg "$work/display" "vornwug replacing a display file beyond PATH_MAX"
    wrong_count >d.dat
    "$wugcheck" --fix-count d.dat >"$work/console" 2>"$work/stderr"
    says "wugcheck --fix-count beyond PATH_MAX" $? 0 ""
    right_count | holds_text d.dat "wugcheck --fix-count beyond PATH_MAX"
    printf 'a line\n' >quote.txt
    "$wugmake" -o out.dat quote.txt 2>/dev/null && cp out.dat made.dat && printf 'old' >out.dat
    "$wugmake" -o out.dat quote.txt 2>"$work/stderr"
    status=$?
    [ "$status" -eq 0 ] || fail "wugmake -o replacing beyond PATH_MAX: exit $status: $(cat "$work/stderr")"
    holds out.dat made.dat "wugmake -o replacing beyond PATH_MAX"
    no_temporaries "beyond PATH_MAX" .
    cd "$work" || exit 1
}

writers_acl_and_xattrs() {
    echo "== the ACL and extended attributes of a replaced file"
    if ! command -v setfacl >/dev/null; then
        skip "ACLs: setfacl is not installed (Debian: apt-get install acl)"
        return
    fi
    if ! command -v getfattr >/dev/null || ! command -v setfattr >/dev/null; then
        skip "extended attributes: getfattr is not installed (Debian: apt-get install attr)"
        return
    fi
    fresh
    chmod 711 "$work" "$work/case"
    wrong_count >d.dat
    printf 'a line\n' >quote.txt
    "$wugmake" -o out.dat quote.txt 2>/dev/null && cp out.dat made.dat
    local file
    for file in news.msg d.dat out.dat; do
        chmod 600 $file
        if ! setfacl -m u:65534:r $file 2>/dev/null || ! setfattr -n user.origin -v sysop $file 2>/dev/null; then
            skip "ACLs and extended attributes: the file system here keeps none"
            return
        fi
        ! is_root || setfattr -n security.wugtest -v label $file || fail "security attribute on $file"
        getfattr --absolute-names -d -m - $file | sed 1d >"$work/$file.attributes"
    done
    run_vornwug news.msg 1 1
    check "vornwug on a file with an ACL" $? 0
    holds news.msg "$work/display" "vornwug on a file with an ACL"
    "$wugcheck" --fix-count d.dat >/dev/null 2>"$work/stderr"
    says "wugcheck --fix-count on a file with an ACL" $? 0 ""
    right_count | holds_text d.dat "wugcheck --fix-count on a file with an ACL"
    "$wugmake" -o out.dat quote.txt 2>/dev/null
    holds out.dat made.dat "wugmake -o on a file with an ACL"
    for file in news.msg d.dat out.dat; do
        getfattr --absolute-names -d -m - $file | sed 1d | cmp -s - "$work/$file.attributes" ||
            fail "$file lost attributes: $(getfattr --absolute-names -d -m - $file)"
        if is_root && command -v setpriv >/dev/null; then
            setpriv --reuid 65534 --regid 65534 --clear-groups cat $file >/dev/null 2>&1 ||
                fail "the user the ACL lets read $file cannot read it"
        fi
    done
    no_temporaries "ACLs" .

    # A security label the writer may read but not set: the file is
    # rewritten in place rather than losing it.
    if ! is_root || ! command -v setpriv >/dev/null; then
        skip "attributes that cannot be carried over: needs root and setpriv"
        return
    fi
    fresh
    chmod 711 "$work"
    wrong_count >d.dat
    setfattr -n security.wugtest -v label news.msg d.dat
    chown -R 4321:4321 .
    local inodes
    inodes=$(stat -c %i news.msg d.dat)
    setpriv --reuid 4321 --regid 4321 --clear-groups "$vornwug" news.msg 1 1 >"$work/console" 2>&1
    check "vornwug on a file whose label it cannot set" $? 0
    holds news.msg "$work/display" "vornwug on a file whose label it cannot set"
    setpriv --reuid 4321 --regid 4321 --clear-groups "$wugcheck" --fix-count d.dat >/dev/null 2>"$work/stderr"
    says "wugcheck --fix-count on a file whose label it cannot set" $? 0 ""
    right_count | holds_text d.dat "wugcheck --fix-count on a file whose label it cannot set"
    [ "$(stat -c %i news.msg d.dat)" = "$inodes" ] || fail "a file whose label cannot be set was replaced"
    for file in news.msg d.dat; do
        [ "$(getfattr --absolute-names --only-values -n security.wugtest $file)" = label ] ||
            fail "$file lost its security label"
    done
    no_temporaries "labels that cannot be set" .
}

# trace_writer WRITER NAME: run_writer under strace, the calls that change
# a file's permissions, owner or attributes in $work/calls (a run under a
# tracer cannot check for leaks).
trace_writer() {
    ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 strace -f -qq -y -o "$work/calls" \
        -e trace=fchmod,fchown,fsetxattr,fremovexattr bash -c 'run_writer "$@"' sh "$1" "$2"
}
# opened_early WRITER: the calls that gave the writer's new file permissions
# (its mode, or an ACL, which sets the mode too) before it had the old file's
# owner and group.
opened_early() {
    sed -n -e "/fchown([0-9]*<[^>]*\/\.$1-[^>]*\.tmp>/q" \
        -e "/fchmod([0-9]*<[^>]*\/\.$1-[^>]*\.tmp>.* = 0$/p" \
        -e "/fsetxattr([0-9]*<[^>]*\/\.$1-[^>]*\.tmp>, \"system\.posix_acl_access\".* = 0$/p" "$work/calls"
}

# What a replaced file does not pass on: file capabilities and trusted
# attributes, given to the old file like its set-ID bits; an ACL that its
# folder gives new files. Nor, for a file without an ACL of its own, is the
# new file open to anyone but the writer before it has the old file's owner
# and group: in a set-group-ID folder it starts in the folder's group. So on
# a file system that keeps no attributes at all (ramfs), where the file is
# still replaced.
writers_attributes_left_behind() {
    echo "== what a replaced file leaves behind"
    if ! is_root; then
        skip "attributes left behind: needs root (trusted attributes, file capabilities, another group)"
        return
    fi
    if ! command -v setfacl >/dev/null || ! command -v setfattr >/dev/null; then
        skip "attributes left behind: setfacl or setfattr is not installed (Debian: apt-get install acl attr)"
        return
    fi
    fresh
    writer_inputs
    mkdir given
    if ! setfacl -d -m u:65534:rw given 2>/dev/null; then
        skip "attributes left behind: the file system here keeps no ACLs"
        return
    fi
    local writer
    for writer in vornwug wugmake wugcheck; do
        make_for_writer $writer given/file.dat
        setfacl -b given/file.dat && chmod 640 given/file.dat && setfattr -n user.origin -v sysop given/file.dat &&
            setfattr -n trusted.wugtest -v 1 given/file.dat &&
            setfattr -n security.capability -v 0sAQAAAgAgAAAAAAAAAAAAAAAAAAA= given/file.dat ||
            fail "attributes on given/file.dat"
        run_writer $writer given/file.dat
        says "$writer on a file with a capability and a trusted attribute" $? 0 ""
        renewed $writer given/file.dat
        [ "$(getfattr --absolute-names -d -m - given/file.dat | sed 1d)" = 'user.origin="sysop"' ] ||
            fail "$writer passed on: $(getfattr --absolute-names -d -m - given/file.dat | sed 1d | tr '\n' ' ')"
        [ "$(stat -c %a given/file.dat)" = 640 ] || fail "$writer: given/file.dat came out $(stat -c %a given/file.dat)"
    done
    no_temporaries "attributes left behind" given

    local why
    why=$(cannot_trace)
    if [ -n "$why" ]; then
        skip "a new file open before it has its owner and group: $why"
        return
    fi
    export -f run_writer make_for_writer trace_writer wrong_count
    export vornwug wugmake wugcheck work
    mkdir shared && chgrp 23456 shared && chmod 2755 shared
    mkdir bare
    local status before state
    for writer in vornwug wugmake wugcheck; do
        make_for_writer $writer shared/file.dat
        chown 0:4321 shared/file.dat && chmod 4750 shared/file.dat
        trace_writer $writer shared/file.dat
        says "$writer on a set-user-ID file in a set-group-ID folder" $? 0 ""
        renewed $writer shared/file.dat
        [ "$(stat -c '%a %u:%g' shared/file.dat)" = "750 0:4321" ] ||
            fail "$writer in a set-group-ID folder: the file came out $(stat -c '%a %u:%g' shared/file.dat)"
        [ -z "$(opened_early $writer)" ] ||
            fail "$writer opened its new file before giving it its group: $(opened_early $writer)"

        why=$(cannot_mount)
        if [ -n "$why" ]; then
            skip "a file system without attributes: $why"
            continue
        fi
        # The file, its inode before and after, copied out of the ramfs.
        unshare -m bash -c 'mount -t ramfs wugbare bare || exit 99
            make_for_writer "$1" bare/file.dat && chown 0:4321 bare/file.dat && chmod 4750 bare/file.dat || exit 98
            before=$(stat -c %i bare/file.dat)
            trace_writer "$1" bare/file.dat
            status=$?
            echo "$before $(stat -c "%i %a %u:%g" bare/file.dat)" >"$work/state"
            cp bare/file.dat "$work/bare.dat"
            exit $status' sh $writer
        status=$?
        if [ $status -eq 99 ]; then
            skip "a file system without attributes: the ramfs could not be mounted"
            continue
        fi
        says "$writer on a file system without attributes" $status 0 ""
        renewed $writer "$work/bare.dat"
        read -r before state <"$work/state"
        [ "${state%% *}" != "$before" ] && [ "${state#* }" = "750 0:4321" ] ||
            fail "$writer on a file system without attributes: inode and file before $before, after $state"
        [ -z "$(opened_early $writer)" ] ||
            fail "$writer opened its new file on a ramfs before giving it its group: $(opened_early $writer)"
    done
    no_temporaries "a new file open before it has its owner and group" shared
}

fix_count_descriptors() {
    echo "== wugcheck --fix-count given a descriptor"
    fresh
    wrong_count >d.dat
    "$wugcheck" --type 2 --fix-count /dev/fd/3 3<>d.dat >"$work/console" 2>"$work/stderr"
    says "--fix-count /dev/fd/3" $? 1 \
        "wugcheck: /dev/fd/3: --fix-count rewrites the file it is given, and this names a descriptor; give the file's own name"
    "$wugcheck" --type 2 --fix-count /dev/stdout 1<>d.dat 2>"$work/stderr"
    says "--fix-count /dev/stdout" $? 1 \
        "wugcheck: /dev/stdout: --fix-count rewrites the file it is given, and this names a descriptor; give the file's own name"
    if [ -d /proc/self/fd ]; then
        ln -s /proc/self/fd/0 via.dat
        "$wugcheck" --fix-count via.dat <d.dat >"$work/console" 2>"$work/stderr"
        says "--fix-count through a link to a descriptor" $? 1 \
            "wugcheck: via.dat: --fix-count rewrites the file it is given, and this names a descriptor; give the file's own name"
    else
        skip "--fix-count through a link to a descriptor: /proc is not mounted"
    fi
    wrong_count | holds_text d.dat "--fix-count given descriptors"
    [ ! -s "$work/console" ] || fail "--fix-count given a descriptor reported $(head -c 200 "$work/console")"
}

fix_count_race() {
    echo "== wugcheck --fix-count on a name another user flips"
    if ! is_root || ! command -v setpriv >/dev/null; then
        skip "a flipped name: needs root (whose runs it attacks) and setpriv"
        return
    elif [ ! -x /usr/bin/python3 ]; then
        skip "a flipped name: Debian's /usr/bin/python3 is not installed (apt-get install python3)"
        return
    fi
    fresh
    chmod 711 "$work"
    mkdir -m 700 "$work/secret" "$work/attack"
    printf '5\r\n;\r\nroot only\r\n;\r\n' >"$work/secret/file.dat"
    printf '7\r\n;\r\npayload\r\n;\r\n' >"$work/attack/payload"
    chown -R 65534:65534 "$work/attack"
    # As fast as the system renames: a shell's loop would fork for each.
    setpriv --reuid 65534 --regid 65534 --clear-groups /usr/bin/python3 -c 'import os, sys
os.chdir(sys.argv[1])
while True:
    os.link("payload", "p.new")
    os.rename("p.new", "name.dat")
    os.symlink(sys.argv[2], "l.new")
    os.rename("l.new", "name.dat")' "$work/attack" "$work/secret/file.dat" 2>/dev/null &
    local flipper=$! run content
    for ((run = 0; run < 300; run++)); do
        "$wugcheck" --fix-count "$work/attack/name.dat" >/dev/null 2>&1
        content=$(od -An -c "$work/secret/file.dat" | tr -s ' \n' ' ')
        case $content in
        " 5 \r \n ; \r \n r o o t o n l y \r \n ; \r \n " | " 1 \r \n ; \r \n r o o t o n l y \r \n ; \r \n ") ;;
        *)
            fail "a flipped name: the root-only file came to hold$content"
            break
            ;;
        esac
    done
    kill "$flipper" 2>/dev/null
    wait "$flipper" 2>/dev/null
    no_temporaries "a flipped name" "$work/secret"
    rm -rf "$work/secret" "$work/attack"
}

fix_count_lost_update() {
    echo "== a datafile edited while wugcheck --fix-count runs"
    local why
    why=$(cannot_trace)
    if [ -n "$why" ]; then
        skip "edits during --fix-count: $why"
        return
    fi
    local edit
    for edit in same-size append; do
        fresh
        wrong_count >d.dat
        # The new file's sync is held a second, with the file open and read.
        ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 strace -qq -o /dev/null -e trace=fsync \
            -e inject=fsync:delay_exit=1000000 "$wugcheck" --fix-count d.dat >"$work/console" 2>"$work/stderr" &
        local tracer=$! tries=0
        while [ -z "$(find . -maxdepth 1 -name '.wugcheck-*.tmp')" ] && [ $tries -lt 1000 ]; do
            sleep 0.01
            tries=$((tries + 1))
        done
        [ $tries -lt 1000 ] || fail "an edit during --fix-count: the run never made its new file"
        if [ $edit = same-size ]; then
            printf 'A WUG' | dd of=d.dat bs=1 seek=6 conv=notrunc 2>/dev/null
            want() { printf '3\r\n;\r\nA WUG\r\n;\r\n'; }
        else
            printf 'more\r\n;\r\n' >>d.dat
            want() { wrong_count && printf 'more\r\n;\r\n'; }
        fi
        wait "$tracer"
        says "an edit ($edit) during --fix-count" $? 1 "wugcheck: d.dat: $changed_meanwhile"
        want | holds_text d.dat "an edit ($edit) during --fix-count"
        no_temporaries "an edit ($edit) during --fix-count" .
    done
}

writers_descriptor_spellings
writers_fifo_without_reader
writers_long_folder
writers_acl_and_xattrs
writers_attributes_left_behind
fix_count_descriptors
fix_count_race
fix_count_lost_update
wugmake_stops_at_a_failed_write
writers_keep_owner_and_group
size_limit_fails_writes
spool_folder_full
writers_with_hard_links
every_program_under_memory_limits
names_shown_visibly

[ "$failures" -eq 0 ] || exit 1
echo "safety: all passed"
