#!/bin/sh
# Builds the Windows zip from a configured Windows build folder, unpacks it
# as a sysop would, checks what it holds, and runs the programs in it under
# Wine on the bundled examples, comparing every byte with the Linux build.
# Usage: packaging/check_zip.sh WINDOWS_BUILD_DIR LINUX_BIN_DIR
# (LINUX_BIN_DIR holds vornwug_at, vornwug with the clock given, and wugsum.)
set -eu
build=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
wine=${WUG_WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || { echo "packaging/check_zip.sh needs Wine: no $wine (Debian: apt-get install wine64)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=$(cat "$build/programs.txt")

rm -f "$build"/vornwug-*-win64.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/vornwug-*-win64.zip)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$work"/unpacked/vornwug-*-win64)
(cd "$top" && find . -type f | sort) >"$work/contents"

for f in README.txt COPYING.txt examples/wug1.dat examples/header2.wug; do
    [ -f "$top/$f" ] || { echo "missing in the zip: $f" >&2; exit 1; }
done
for program in $programs; do
    [ -f "$top/$program.exe" ] || { echo "missing in the zip: $program.exe" >&2; exit 1; }
    if [ ! -f "$top/manual/$program.html" ]; then
        echo "missing in the zip: manual/$program.html" >&2
        # The build makes the HTML pages only where it found mandoc.
        [ ! -f "$top/manual/$program.1" ] ||
            echo "(mandoc was not installed when $build was configured: apt-get install mandoc, then configure and build it again)" >&2
        exit 1
    fi
done
# Notepad's line ends: every LF after a CR, and as many as the source has.
for pair in README.txt:packaging/README-windows.txt COPYING.txt:packaging/copyright; do
    text=$top/${pair%%:*}
    source=$(dirname "$0")/../${pair#*:}
    lf=$(tr -cd '\n' <"$text" | wc -c)
    crlf=$(grep -c "$(printf '\r')\$" "$text" || true)
    [ "$lf" -eq "$crlf" ] && [ "$lf" -eq "$(wc -l <"$source")" ] ||
        { echo "${pair%%:*} does not have CR LF line ends" >&2; exit 1; }
done
# The quick start is the Windows one: the event's Windows command line, none
# of a Linux shell's commands.
grep -q 'cmd=C:\\vornwug\\vornwug.exe' "$top/README.txt" && ! grep -Eq 'apt-get|export PATH|printf' "$top/README.txt" ||
    { echo "README.txt is not the Windows quick start" >&2; exit 1; }
if grep -E 'unit_tests|vornwug_at|gtest' "$work/contents"; then
    echo "test files in the zip" >&2
    exit 1
fi

# The programs from the zip, on its own examples.
run=$work/run
mkdir "$run" "$work/linux"
cp "$top"/examples/* "$run"/
cp "$top"/examples/* "$work/linux"/
failures=0
for input in wug1.dat wug2.dat missing.dat; do
    (set +e; cd "$run" && "$wine" "$top/wugsum.exe" "$input" >console 2>/dev/null; echo $? >status)
    (set +e; cd "$work/linux" && "$linux/wugsum" "$input" >console 2>/dev/null; echo $? >status)
    cmp -s "$run/console" "$work/linux/console" && cmp -s "$run/status" "$work/linux/status" ||
        { echo "DIFFERENT: wugsum $input" >&2; failures=$((failures + 1)); }
done
# vornwug draws by the clock: the Linux build, given each second the Windows
# run may have seen, must write exactly what it wrote for one of them.
for case in "2 1" "1 2"; do
    set -- $case
    before=$(date +%s)
    (set +e; cd "$run" && "$wine" "$top/vornwug.exe" news.msg "$1" "$2" >console 2>/dev/null; echo $? >status)
    after=$(date +%s)
    matched=0
    clock=$before
    while [ "$clock" -le "$after" ] && [ "$matched" -eq 0 ]; do
        (set +e; cd "$work/linux" && "$linux/vornwug_at" "$clock" news.msg "$1" "$2" >console 2>/dev/null; echo $? >status)
        cmp -s "$run/news.msg" "$work/linux/news.msg" && cmp -s "$run/console" "$work/linux/console" &&
            cmp -s "$run/status" "$work/linux/status" && matched=1
        clock=$((clock + 1))
    done
    [ "$matched" -eq 1 ] || { echo "DIFFERENT: vornwug news.msg $1 $2" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "zip: ok ($(basename "$zip"), $(wc -l <"$work/contents") files, the same bytes as the Linux build)"
