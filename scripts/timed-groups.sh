#!/bin/sh
# timed-groups.sh NAME COMMAND [NAME COMMAND ...]: runs each group of tests
# in turn (each COMMAND through sh -c), all of them even when one fails, and
# ends with the wall time and outcome of each, so that a slow or failed
# group is seen at a glance. Exits 1 if any group failed.
set -u
summary=""
failed=0
while [ $# -ge 2 ]; do
    name=$1 command=$2
    shift 2
    echo "== $name: $command"
    begun=$(date +%s)
    if sh -c "$command"; then outcome=passed; else outcome=FAILED; failed=1; fi
    took=$(( $(date +%s) - begun ))
    summary="$summary$(printf '%-22s %4d min %02d s  %s' "$name" $((took / 60)) $((took % 60)) "$outcome")
"
done
echo "== wall time of each group"
printf '%s' "$summary"
exit $failed
