#!/bin/sh
# Measures CI as the smallest machine runs it: .ci/run on a fresh clone of
# HEAD, pinned to two cores, first cold (an empty compiler cache of its own,
# which the run fills), then warm (a second fresh clone with that cache).
#   scripts/ci-time.sh                 cores 0 and 1
#   CORES=4,5 scripts/ci-time.sh       other cores
#   scripts/ci-time.sh warm            the warm run alone, on the cache the
#                                      last cold run left
# Each run's log, with the time of every step, goes to
# ${TMPDIR:-/tmp}/plavex-ci-time/{cold,warm}.log.
set -eu
cd "$(dirname "$0")/.."
CORES=${CORES:-0,1}
work=${TMPDIR:-/tmp}/plavex-ci-time
mkdir -p "$work"
export CCACHE_DIR="$work/ccache"
run() {
  kind=$1
  rm -rf "$work/clone"
  git clone -q . "$work/clone"
  echo "ci-time: $kind run of $(git rev-parse --short HEAD) on cores $CORES"
  s=$(date +%s)
  if taskset -c "$CORES" env CI=true sh "$work/clone/.ci/run" > "$work/$kind.log" 2>&1; then
    status=passed
  else
    status=FAILED
  fi
  grep '^ci: ' "$work/$kind.log" | sed 's/^/  /'
  echo "ci-time: $kind run $status in $(( $(date +%s) - s ))s (log: $work/$kind.log)"
  [ "$status" = passed ]
}
if [ "${1:-}" != warm ]; then
  rm -rf "$CCACHE_DIR"
  run cold
fi
run warm
rm -rf "$work/clone"
