#!/bin/sh
# The same bytes from two builds (Linux x86-64 and Windows under Wine, or an
# ARM build under qemu-user) on the examples and on inputs that exercise the
# text mode, for several clocks, those past January 2038 among them, with
# every input last written in 2040 (a 32-bit build whose calls keep 32-bit
# times fails to see such a file).
# Usage: compare_builds.sh BIN_A BIN_B   (folders holding vornwug_at, wugsum, wugview, wugmake and wugcheck)
# Set RUN_A / RUN_B to prefix a build's programs (RUN_B defaults to Wine) and
# EXE_A / EXE_B to their suffix (EXE_B defaults to .exe). An ARM build:
#   RUN_B="qemu-aarch64 -L /usr/aarch64-linux-gnu" EXE_B= compare_builds.sh build/release/bin build/arm64/bin
set -u
a=$(cd "$1" && pwd)
b=$(cd "$2" && pwd)
run_a=${RUN_A:-}
run_b=${RUN_B:-'/usr/lib/wine/wine64'}
[ -n "${RUN_B:-}" ] || [ -x "$run_b" ] ||
    { echo "compare_builds.sh needs Wine: no $run_b (Debian: apt-get install wine64), or set RUN_B" >&2; exit 1; }
exe_a=${EXE_A:-}
exe_b=${EXE_B-.exe}
examples=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/a" "$work/b"
failures=0
compared=0

inputs() {
    cp "$examples"/* "$1"/
    cd "$1" || exit 1
    printf '3\r\n;\r\nCR LF\r\n;\r\nbare\nLF\n;\r\nlone\rCR\r\r\n;\r\n' >wug3.dat
    printf '4\r\n;\r\n%%s %%d 100%%\r\n;\r\nzero\000byte\r\n;\r\n%0120d\r\n;\r\ncut\032;\r\nafter\r\n' 5 >wug4.dat
    printf '5\nx\ny' >wug5.dat
    printf '\001h\001rred\r\n\032hidden' >header3.wug
    cp header3.wug header4.wug; cp header3.wug header5.wug
    printf 'no newline at the end' >footer3.wug
    cp footer3.wug footer4.wug; cp footer3.wug footer5.wug
    printf 'in @INCLUDE:%%zheader3.wug@ place\r\n\001"footer3.wug\r\n' >shows.msg
    touch -d '2040-01-01 00:00:00 UTC' ./*
    cd - >/dev/null || exit 1
}
inputs "$work/a"
inputs "$work/b"

# The programs' own lines on standard error (none of an emulator's), with
# the folder of a relative name, which each system names its own way, put as
# FOLDER: own_lines DIR writes DIR/own.
own_lines() {
    grep -E '^(vornwug|wugsum): ' "$1/stderr" | sed -E 's/ in .*: ([^:]*)$/ in FOLDER: \1/' >"$1/own"
}

for clock in 0 1 12345 65535 1766400000 2147483648 4102444800; do
    for case in "2 1" "1 2" "2 3" "1 3" "2 4" "1 4" "1 5" "2 5" "3 1" "2 9"; do
        set -- $case
        (cd "$work/a" && $run_a "$a/vornwug_at$exe_a" "$clock" out.msg "$1" "$2" >console 2>stderr; echo $? >status)
        (cd "$work/b" && $run_b "$b/vornwug_at$exe_b" "$clock" out.msg "$1" "$2" >console 2>stderr; echo $? >status)
        own_lines "$work/a"
        own_lines "$work/b"
        for f in out.msg console status own; do
            if ! cmp -s "$work/a/$f" "$work/b/$f"; then
                echo "DIFFERENT: $f for clock $clock, type $1, number $2" >&2
                echo "  status $(cat "$work/a/status") / $(cat "$work/b/status"), stderr $(head -c 500 "$work/b/stderr"), console: $(od -c "$work/a/console" | head -2) / $(od -c "$work/b/console" | head -2)" >&2
                failures=$((failures + 1))
            fi
        done
        compared=$((compared + 1))
    done
done
for input in wug1.dat wug2.dat wug3.dat wug4.dat wug5.dat missing.dat; do
    (cd "$work/a" && $run_a "$a/wugsum$exe_a" "$input" >console 2>stderr; echo $? >status)
    (cd "$work/b" && $run_b "$b/wugsum$exe_b" "$input" >console 2>stderr; echo $? >status)
    own_lines "$work/a"
    own_lines "$work/b"
    cmp -s "$work/a/console" "$work/b/console" && cmp -s "$work/a/status" "$work/b/status" &&
        cmp -s "$work/a/own" "$work/b/own" ||
        { echo "DIFFERENT: wugsum $input" >&2; failures=$((failures + 1)); }
    compared=$((compared + 1))
done
# wugview in each of its forms, on a display file both builds made and on
# the inputs above.
(cd "$work/a" && $run_a "$a/vornwug_at$exe_a" 12345 news.msg 2 1 >/dev/null 2>&1)
(cd "$work/b" && $run_b "$b/vornwug_at$exe_b" 12345 news.msg 2 1 >/dev/null 2>&1)
for args in "news.msg" "--plain news.msg header3.wug" "--html news.msg footer3.wug" "--no-clear news.msg news.msg" \
            "-e 2 wug1.dat wug3.dat" "-p -e 1 wug2.dat wug4.dat" "-H -e 2 wug4.dat wug5.dat" "news.msg missing.msg" \
            "--plain --text-dir . shows.msg"; do
    (cd "$work/a" && $run_a "$a/wugview$exe_a" $args >console 2>/dev/null; echo $? >status)
    (cd "$work/b" && $run_b "$b/wugview$exe_b" $args >console 2>/dev/null; echo $? >status)
    cmp -s "$work/a/console" "$work/b/console" && cmp -s "$work/a/status" "$work/b/status" ||
        { echo "DIFFERENT: wugview $args" >&2; failures=$((failures + 1)); }
    compared=$((compared + 1))
done
# wugmake: the datafile, the messages and the status, to standard output and
# to a file.
for dir in "$work/a" "$work/b"; do
    printf 'One.\r\n%%\r\n\342\200\234Two\342\200\235 \342\200\224 caf\303\251\t\344\270\255\r\n%%  \n;three\n' >"$dir/quotes"
    printf '%0100d words %0100d\rlone CR\n\001hcode\n\n' 1 2 >"$dir/lines"
    printf 'bad\032\n' >"$dir/bad"
done
for case in "quotes lines" "--type 1 lines" "--width 20 quotes" "--encoding cp437 quotes" "--from paragraphs lines" \
    "bad" "-o made.dat quotes lines" "--type 1 quotes"; do
    # shellcheck disable=SC2086
    (cd "$work/a" && rm -f made.dat && $run_a "$a/wugmake$exe_a" $case >console 2>messages; echo $? >status)
    # shellcheck disable=SC2086
    (cd "$work/b" && rm -f made.dat && $run_b "$b/wugmake$exe_b" $case >console 2>messages; echo $? >status)
    for f in console messages status made.dat; do
        [ -e "$work/a/$f" ] || [ -e "$work/b/$f" ] || continue
        cmp -s "$work/a/$f" "$work/b/$f" || { echo "DIFFERENT: $f for wugmake $case" >&2; failures=$((failures + 1)); }
    done
    compared=$((compared + 1))
done
# wugcheck: its findings, and the files --fix-count writes (last, as it
# changes the inputs).
for args in "wug1.dat" "wug2.dat" "--type 2 wug3.dat" "--type 2 wug4.dat" "--type 1 wug5.dat" \
    "header3.wug footer3.wug" "missing.dat" "--fix-count --type 2 wug3.dat wug4.dat" "--fix-count --type 1 wug5.dat"; do
    # shellcheck disable=SC2086
    (cd "$work/a" && $run_a "$a/wugcheck$exe_a" $args >console 2>/dev/null; echo $? >status)
    # shellcheck disable=SC2086
    (cd "$work/b" && $run_b "$b/wugcheck$exe_b" $args >console 2>/dev/null; echo $? >status)
    for f in console status wug3.dat wug4.dat wug5.dat; do
        cmp -s "$work/a/$f" "$work/b/$f" || { echo "DIFFERENT: $f after wugcheck $args" >&2; failures=$((failures + 1)); }
    done
    compared=$((compared + 1))
done
[ "$failures" -eq 0 ] || exit 1
echo "compare_builds: $compared runs, the same bytes from both builds"
