#!/bin/sh
# Runs a Windows program under Wine for the tests. The first program a Wine
# server runs starts Wine's own services, which outlive it and keep its output
# open, so a test runner reading that output would wait for them. Starting
# them here, on /dev/null, lets the runner see the program's output end.
wine=${WUG_WINE:-/usr/lib/wine/wine64}
"$wine" wineboot >/dev/null 2>&1 </dev/null
exec "$wine" "$@"
