#!/usr/bin/env bash
# Builds the fuzz targets, replays the kept regressions, then fuzzes each
# target for SECONDS (default 30) from a seed corpus of the example and test
# files. Fails on any finding; a crashing input is copied to
# fuzz/regressions/<target>/ so it can be kept as a regression test.
#     fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
ctest --preset fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch  # the in-process runs work in a folder under it

status=0
for target in $(cat build/fuzz/fuzz_targets.txt); do
    corpus=$scratch/corpus/$target
    mkdir -p "$corpus" "$scratch/artifacts/$target"
    cp examples/* fuzz/regressions/$target/* "$corpus"/
    printf '\x00\x0093\r\n;\r\nA\r\n;\r\nB\r\n;\r\n' >"$corpus/multi"
    printf '12\r\nalpha\r\n%080d\r\n\x1Atail' 7 >"$corpus/long"
    log=$scratch/$target.log
    if build/fuzz/bin/$target -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$scratch/artifacts/$target/" "$corpus" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        echo "$target: $runs runs in ${seconds}s, no finding"
    else
        status=1
        echo "$target: FINDING" >&2
        tail -40 "$log" >&2
        mkdir -p fuzz/regressions/$target
        cp "$scratch/artifacts/$target/"* fuzz/regressions/$target/ 2>/dev/null || true
    fi
done
exit $status
