#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of
# them for a short, bounded time, starting from its seeds in
# fuzz/corpus/<name>/ (when it has any; the seeds are copied, so nothing the
# run finds lands in the repository) and with its dictionary
# fuzz/dict/<name>.dict (when it has one). Each target may grow its inputs up
# to the size of its largest real inputs: `max_len` in fuzz/<target>.options,
# else 64 KiB. A crash, a sanitizer report, a leak, a slow input or running
# out of memory fails the script.
#   scripts/fuzz.sh                      every target, 10 seconds each,
#                                        as many at once as there are cores
#   FUZZ_SECONDS=60 scripts/fuzz.sh      longer runs
#   scripts/fuzz.sh fuzz_xml_tree ...    only the targets named
#   FUZZ_TESTS=1 scripts/fuzz.sh         first the test programs too, built
#                                        in the same folder and run (CI)
#
# The whole build is clang's AddressSanitizer and UndefinedBehaviorSanitizer
# build (PLAVEX_SANITIZE, cmake/Sanitizers.cmake), the framework instrumented
# for the fuzzer as well: with FUZZ_TESTS=1 the test suites run under both
# sanitizers from the same compiled framework as the fuzz targets, as
# `SANITIZE=1 scripts/test.sh` runs them in its own gcc build.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
# Under the path the script was started by, which may be a link (.ci/run).
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$PWD/$BUILD_DIR ;; esac
SECONDS_EACH=${FUZZ_SECONDS:-10}
JOBS=${JOBS:-$(nproc)}

# No benchmarks: light optimisation, line tables for the reports. Measured
# on two cores: unoptimised, the framework compiles in about half the time,
# but the suites run twice as long under the sanitizers (581 s instead of
# 288 s), which costs more than it saves once the compiler cache holds the
# build. FUZZ_OPT sets another level.
OPT=${FUZZ_OPT:--O1}
CC=clang CXX=clang++ cmake -S "$PWD" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$OPT -g1" -DPLAVEX_FUZZ=ON -DPLAVEX_SANITIZE=ON -DPLAVEX_BENCHMARKS=OFF >/dev/null
if [ "${FUZZ_TESTS:-0}" = 1 ]; then
  # Everything, then the test suites; undefined behaviour traps, and
  # AddressSanitizer prints the stack of the trap (as scripts/test.sh).
  cmake --build "$BUILD_DIR" -j "$JOBS"
  (cd "$BUILD_DIR" && ASAN_OPTIONS="handle_sigill=1 ${ASAN_OPTIONS:-}" \
     ctest --output-on-failure -j "$JOBS" --timeout 600)
else
  cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_targets
fi

if [ "$#" -gt 0 ]; then
  targets=$*
else
  targets=$(cd "$BUILD_DIR/fuzz" && ls fuzz_* | sort)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/plavex-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
bin=$(cd "$BUILD_DIR/fuzz" && pwd)
# A failing input is kept here (crash-*, leak-*, timeout-*, oom-*).
artifacts=$(cd "$BUILD_DIR" && pwd)/fuzz-artifacts
mkdir -p "$artifacts"
# Runs one target; its output goes to $work/<target>.out, a failure leaves
# $work/<target>.failed behind.
run_target() {
  target=$1
  corpus="fuzz/corpus/${target#fuzz_}"
  mkdir -p "$work/$target"
  if [ -d "$corpus" ]; then cp -R "$corpus"/. "$work/$target"/; fi
  dict="fuzz/dict/${target#fuzz_}.dict"
  if [ -f "$dict" ]; then dict="-dict=$dict"; else dict=""; fi
  max_len=65536
  if [ -f "fuzz/$target.options" ]; then
    max_len=$(sed -n 's/^max_len *= *\([0-9][0-9]*\).*/\1/p' "fuzz/$target.options")
  fi
  {
    echo "fuzz: $target for ${SECONDS_EACH}s, inputs up to $max_len bytes"
    # -timeout: one input may take at most 10 s; -rss_limit_mb bounds memory.
    if ! "$bin/$target" -max_total_time="$SECONDS_EACH" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
         -print_final_stats=1 -artifact_prefix="$artifacts/$target-" $dict "$work/$target" \
         > "$work/$target.log" 2>&1; then
      tail -n 60 "$work/$target.log"
      touch "$work/$target.failed"
    else
      grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" | tail -n 2 || true
    fi
  } > "$work/$target.out"
}
# Each target runs on one core: run as many at once as there are jobs.
running=0
for target in $targets; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
wait
failed=""
for target in $targets; do
  cat "$work/$target.out"
  if [ -e "$work/$target.failed" ]; then failed="$failed $target"; fi
done
if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
