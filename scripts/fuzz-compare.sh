#!/bin/sh
# Compares the replay lines of two runs of scripts/fuzz.sh (their logs, or
# any output that holds them): one line per target, "fuzz: replay NAME
# ...", with its seeds, runs, coverage and verdict. Two replays of one
# commit must print the same lines whatever machine, load or environment
# ran them; the script fails, showing both sides, when a line differs, a
# target is missing from one run, or a log holds no replay line at all.
#   scripts/fuzz-compare.sh first.log second.log
set -eu
if [ "$#" -ne 2 ]; then
  echo "usage: scripts/fuzz-compare.sh FIRST.log SECOND.log" >&2
  exit 2
fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/plavex-fuzz-compare.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
for i in 1 2; do
  eval "log=\${$i}"
  if [ ! -r "$log" ]; then
    echo "fuzz-compare: cannot read $log" >&2
    exit 2
  fi
  # Only the replay lines, whatever came before them on the line (a
  # prefix of the CI's log), by target.
  sed -n 's/^.*\(fuzz: replay .*\)$/\1/p' "$log" | LC_ALL=C sort > "$tmp/$i"
  if [ ! -s "$tmp/$i" ]; then
    echo "fuzz-compare: $log holds no replay line (fuzz: replay ...)" >&2
    exit 1
  fi
done
if cmp -s "$tmp/1" "$tmp/2"; then
  echo "fuzz-compare: $(wc -l < "$tmp/1") targets replayed alike"
  exit 0
fi
echo "fuzz-compare: the replays differ ($1 | $2):" >&2
diff "$tmp/1" "$tmp/2" | sed -n 's/^</  first: /p;s/^>/  second:/p' >&2
exit 1
