#!/bin/sh
# scripts/fuzz-compare.sh on two replays' logs: alike whatever else the logs
# hold (other lines, a prefix before each line, the slowest seeds' times),
# and a failure for a figure or verdict that differs, a target that one run
# lacks, and a log with no replay line.
#   FuzzCompareTest.sh SOURCE_DIR
set -u
compare="$1/scripts/fuzz-compare.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/plavex-fuzz-compare-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
line() { printf 'fuzz: replay fuzz_%s %s seeds, %s runs, cov: %s ft: %s corp: %s/2Kb: %s\n' "$@"; }
{
  echo "fuzz: slowest seed of fuzz_csv: fuzz/corpus/csv/a in 12 ms (time-out 300 s)"
  line csv 87 89 1319 3925 68 ok
  line xml_tree 20 22 950 1850 17 ok
} > "$work/first"
{
  echo "[ci] fuzz: slowest seed of fuzz_csv: fuzz/corpus/csv/b in 4012 ms (time-out 300 s)"
  line xml_tree 20 22 950 1850 17 ok | sed 's/^/[ci] /'
  line csv 87 89 1319 3925 68 ok
  echo "fuzz: every target ran clean"
} > "$work/alike"
line csv 87 89 1319 3926 68 ok > "$work/ft"; line xml_tree 20 22 950 1850 17 ok >> "$work/ft"
line csv 87 89 1319 3925 68 FAILED > "$work/verdict"; line xml_tree 20 22 950 1850 17 ok >> "$work/verdict"
line csv 87 89 1319 3925 68 ok > "$work/missing"
echo "fuzz: every target ran clean" > "$work/none"
# expected status | second log | what
while IFS='|' read -r want second what; do
  "$compare" "$work/first" "$work/$second" > "$work/out" 2>&1
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat "$work/out"; failures=$((failures + 1))
  fi
done <<EOT
0|alike|the same lines among others, in another order, times apart
1|ft|one feature more
1|verdict|another verdict
1|missing|a target missing from the second run
1|none|a log without replay lines
EOT
"$compare" "$work/none" "$work/none" > /dev/null 2>&1 && { echo "FAIL: two logs without replay lines pass"; failures=$((failures + 1)); }
"$compare" "$work/ft" "$work/first" 2>&1 | grep -q 'ft: 3926' || { echo "FAIL: the differing line is not shown"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "fuzz-compare: all cases passed"
exit "$failures"
