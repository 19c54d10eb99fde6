#!/usr/bin/env bash
# The cases the last ctest run skipped, from its JUnit file, counted by
# test and reason, those that need root apart: a run as an ordinary user
# says what it left out, not only in each test's own log.
#   tools/skipped.sh JUNIT-FILE
set -euo pipefail
junit=$1
[ -f "$junit" ] || exit 0
# Qt Test writes "SKIP   : Class::function(row) reason" for each case; the
# file holds it XML-escaped inside the test's <testcase name="...">.
lines=$(awk '
  /<testcase / { if (match($0, /name="[^"]*"/)) test = substr($0, RSTART + 6, RLENGTH - 7) }
  /SKIP   : / {
    line = $0
    # The reason follows the case and its row, which may hold brackets.
    sub(/^.*SKIP   : [^:]*::[^(]*\(.*\) /, "", line)
    sub(/<.*$/, "", line)
    print test "\t" line
  }' "$junit" | sed -e "s/&apos;/'/g" -e 's/&quot;/"/g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g')
[ -n "$lines" ] || exit 0
total=$(printf '%s\n' "$lines" | wc -l)
root=$(printf '%s\n' "$lines" | grep -c 'needs root' || true)
echo
echo "Skipped: $total case(s); $root of them need root (run the tests as root to include those)."
printf '%s\n' "$lines" | sort | uniq -c | sort -k2 | sed -e 's/\t/: /' -e 's/^/  /'
