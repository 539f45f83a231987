#!/bin/sh
# After the tests, what was skipped and why, from the tests' log: CTest
# itself names a skipped test but keeps its reason to the log, and a test
# that skipped some of its cases passes.
# Usage: skip_reasons.sh LOG (CTest writes it as LOG.tmp until it is done,
# after this has run)
log=$1.tmp
[ -f "$log" ] || log=$1
[ -f "$log" ] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Testing: / { name = $3 }
    /^SKIP: / {
        if (!heading++) print "Skipped, in whole or in part:"
        print "  " name ": " substr($0, 7)
    }
    # GoogleTest: "FILE:LINE: Skipped", then the reason given.
    /: Skipped$/ {
        if ((getline why) <= 0) why = ""
        if (!heading++) print "Skipped, in whole or in part:"
        print "  " name ": " why
    }' "$log"
