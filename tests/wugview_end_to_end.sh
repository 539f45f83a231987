#!/bin/sh
# The real wugview on real files: exact bytes in every form, files in turn,
# standard input through a pipe, and the statuses of failures.
# Usage: wugview_end_to_end.sh WUGVIEW EXAMPLES_DIR
# WUG_RUN_UNDER prefixes every run (valgrind, or wine for the Windows build);
# WUG_WINDOWS=1 leaves out what only POSIX systems have (devices, folders
# that open).
set -u
wugview=$1
examples=$2
. "$(dirname "$0")/end_to_end_lib.sh"
cp "$examples"/* .

# A display file with codes, CP437 and markup in it.
printf '\001h\001rRed\001n <b>&amp;</b>\r\n\333\334\r\n' >a.msg

expect 0 "$wugview" a.msg
printf '\033[0;91;40mRed\033[0;37;40m <b>&amp;</b>\r\n\342\226\210\342\226\204\r\n\033[0m' >want
same out want "terminal"
[ ! -s err ] || fail "terminal: standard error: $(cat err)"

expect 0 "$wugview" --plain a.msg
printf 'Red <b>&amp;</b>\n\342\226\210\342\226\204\n' >want
same out want "plain"

expect 0 "$wugview" --html a.msg
sed -n '/^<body>$/,$p' out >body
{
    printf '<body>\n<pre>\n<span class="f9">Red</span> &lt;b&gt;&amp;amp;&lt;/b&gt;\n'
    printf '\342\226\210\342\226\204\n</pre>\n</body>\n</html>\n'
} >want
same body want "html"
head -1 out | grep -q '^<!DOCTYPE html>$' || fail "html: no doctype"

expect 0 "$wugview" --ans a.msg
printf '\033[0;1;31;40mRed\033[0;37;40m <b>&amp;</b>\r\n\333\334\r\n' >want
same out want "ans"

# The bundled datafiles, every WUG in turn.
expect 0 "$wugview" --plain --entries 2 wug1.dat
{
    printf 'wug1.dat: WUG 1 of 4\nThe sysop is not asleep.\n'
    printf 'The sysop is merely waiting for your modem to finish.\n'
    printf 'wug1.dat: WUG 2 of 4\nUpload ratio: a number that says more about\nyou than you would like.\n'
    printf 'wug1.dat: WUG 3 of 4\nRule of the board:\n  1. Be kind.\n  2. Quote only what you answer.\n'
    printf '  3. Nobody reads the rules.\n'
    printf 'wug1.dat: WUG 4 of 4\nIf the door game hangs, it is thinking. Do not reboot.\n'
} >want
same out want "entries of wug1.dat"
[ ! -s err ] || fail "entries of wug1.dat: standard error: $(cat err)"

# Each the other way: shown as asked, and a line on standard error says
# what the file looks like.
expect 0 "$wugview" --plain wug1.dat
tr -d '\r' <wug1.dat >want
same out want "a datafile shown as it is"
printf 'wugview: wug1.dat: looks like a datafile; wugview -e 2 shows its WUGs (-e 1 for a single-line one)\n' >want
same err want "a datafile shown as it is: the note"
expect 0 "$wugview" --plain -e 2 a.msg
printf 'a.msg: no WUGs\n' >want
same out want "a display file as WUGs"
printf 'wugview: a.msg: looks like a display file, not a datafile; wugview without -e shows it\n' >want
same err want "a display file as WUGs: the note"

# A datafile from a pipe, in colour.
printf '2\r\nfirst\r\n\001gsecond\r\n' | $run "$wugview" -e 1 >out 2>err || fail "entries from a pipe: exit $?"
{
    printf 'standard input: WUG 1 of 2\r\n\033[0;94;40mfirst\r\n\033[0m'
    printf 'standard input: WUG 2 of 2\r\n\033[0;92;40msecond\r\n\033[0m'
} >want
same out want "entries from a pipe"

# Files in turn, standard input among them; a clear marked, not done.
printf 'piped' | $run "$wugview" -pn header1.wug - footer1.wug >out 2>err || fail "files in turn: exit $?"
{
    printf 'Words of Unusual Gravity\n~~~~~~~~~~~~~~~~~~~~~~~~\n\n'
    printf 'piped\n'
    printf '\n\nSend your own to the sysop in E-mail.\n'
} >want
same out want "files in turn"

# A file that cannot be read is reported; the others are still shown.
expect 1 "$wugview" --plain missing.msg a.msg
printf 'Red <b>&amp;</b>\n\342\226\210\342\226\204\n' >want
same out want "shown after a missing file"
printf 'wugview: missing.msg: No such file or directory\n' >want
same err want "missing file message"

# A file of a few hundred kilobytes, written out as it goes.
i=0
while [ $i -lt 2000 ]; do
    printf '\001c%03d \001h\001y\333\333\333 \033[1;31mraw\033[0m %0100d\r\n' $((i % 1000)) 0
    i=$((i + 1))
done >big.msg
expect 0 "$wugview" --html big.msg
[ "$(grep -c '</span>' out)" -ge 2000 ] || fail "large file: not every line shown"
expect 0 "$wugview" --plain big.msg
# Each line is wider than the screen: two rows.
[ "$(wc -l <out)" -eq 4000 ] || fail "large file: $(wc -l <out) rows, not 4000"

# Usage errors and help.
unknown_option wugview "$wugview"
[ ! -s out ] || fail "usage error wrote to standard output"
expect 2 "$wugview" --entries 3 a.msg
help_and_version wugview "$wugview"

if [ "$windows" = 0 ]; then
    mkdir folder
    expect 1 "$wugview" folder
    printf 'wugview: folder: Is a directory\n' >want
    same err want "folder message"
    $run "$wugview" a.msg >/dev/full 2>err && fail "standard output on a full device exited 0"
    grep -q '^wugview: standard output: ' err || fail "full device: $(cat err)"
fi

finish wugview
