# Sourced by the end-to-end scripts, after `set -u`
# and after they have taken their arguments: goes into a scratch folder,
# removed at exit, and gives fail, expect, same and finish.
# WUG_RUN_UNDER prefixes every run (valgrind, or wine for the Windows build);
# WUG_WINDOWS=1 tells a script to leave out what only POSIX systems have.
windows=${WUG_WINDOWS:-0}
run=${WUG_RUN_UNDER:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect STATUS COMMAND...: runs the command, its output into out and err
# of the scratch folder, wherever the script stands.
expect() {
    want_status=$1
    shift
    $run "$@" >"$work/out" 2>"$work/err"
    got=$?
    [ "$got" -eq "$want_status" ] || fail "exit $got, not $want_status: $* $(head -c 2000 "$work/err")"
}

same() { cmp -s "$1" "$2" || fail "$3: $(od -c "$1" | head -8)"; }

# help_and_version NAME PROGRAM: --help shows the usage, --version the name.
help_and_version() {
    expect 0 "$2" --help
    grep -q "Usage: $1" out || fail "no help"
    expect 0 "$2" --version
    grep -q "^$1 " out || fail "no version"
}

# unknown_option NAME PROGRAM [ARGUMENT...]: an option it does not know is a
# usage error, said on standard error with the way to the help.
unknown_option() {
    name=$1
    program=$2
    shift 2
    expect 2 "$program" --bogus "$@"
    printf "%s: --bogus: unknown option\nTry '%s --help' for more information.\n" "$name" "$name" >want
    same err want "usage error"
}

# finish NAME: the verdict, as the script's exit status.
finish() {
    [ "$failures" -eq 0 ] || { echo "$failures failures" >&2; exit 1; }
    echo "$1 end to end: ok"
}
