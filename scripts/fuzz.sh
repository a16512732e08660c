#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of
# them from its seeds in fuzz/corpus/<name>/ (copied: nothing a run finds
# lands in the repository by itself) with its dictionary fuzz/dict/<name>.dict
# (when it has one). Each target may grow its inputs up to the size of its
# largest real inputs: `max_len` in fuzz/<target>.options, else 64 KiB. A
# crash, a sanitizer report, a leak, a slow input or running out of memory
# fails the script.
#
# Two modes:
#   scripts/fuzz.sh                      the replay (CI): every seed of each
#                                        target runs, in a fixed order, then the
#                                        target explores for a fixed number of
#                                        runs (`runs` in its .options file, else
#                                        20000) from a fixed random seed
#                                        (FUZZ_SEED, default 1). The same commit
#                                        gives the same answer on every machine;
#                                        only the time it takes differs.
#   FUZZ_CAMPAIGN=1 scripts/fuzz.sh      a campaign: a fresh random seed per
#                                        target (printed, so that a run can be
#                                        repeated with FUZZ_SEED=n), bounded by
#                                        time (FUZZ_SECONDS, default 600 each).
#                                        Every failing input is added to the
#                                        target's seeds (fuzz/corpus/<name>/
#                                        finding-<sha1>), so that CI replays it
#                                        from then on: mend the fault, then
#                                        commit the seed with the mend.
# Either mode:
#   scripts/fuzz.sh fuzz_xml_tree ...    only the targets named
#   FUZZ_TESTS=1 scripts/fuzz.sh         first the test programs too, built
#                                        in the same folder and run (CI)
# Targets run as many at once as there are cores (JOBS); each runs alone on
# its core and does not depend on the others.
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
CAMPAIGN=${FUZZ_CAMPAIGN:-0}
SECONDS_EACH=${FUZZ_SECONDS:-600}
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
rm -rf "$artifacts"
mkdir -p "$artifacts"
# Each target runs with the address space laid out alike at every run:
# the fuzzer learns from the values the code compares, addresses among
# them, so that with addresses drawn anew each run would explore another
# way. A machine that forbids it explores in its own way, and says so.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed="setarch $(uname -m) -R"
else
  fixed=""
  echo "fuzz: this machine cannot fix the address space's layout (setarch -R): the runs may explore differently elsewhere" >&2
fi
# Runs one target; its output goes to $work/<target>.out, a failure leaves
# $work/<target>.failed behind.
run_target() {
  target=$1
  seeds="fuzz/corpus/${target#fuzz_}"
  mkdir -p "$work/$target"
  # The target's options, one argument each whatever the paths hold
  # (a TMPDIR or a clone with blanks in its name).
  options=()
  dict="fuzz/dict/${target#fuzz_}.dict"
  if [ -f "$dict" ]; then options+=("-dict=$dict"); fi
  max_len=65536
  runs=20000
  if [ -f "fuzz/$target.options" ]; then
    m=$(sed -n 's/^max_len *= *\([0-9][0-9]*\).*/\1/p' "fuzz/$target.options")
    r=$(sed -n 's/^runs *= *\([0-9][0-9]*\).*/\1/p' "fuzz/$target.options")
    if [ -n "$m" ]; then max_len=$m; fi
    if [ -n "$r" ]; then runs=$r; fi
  fi
  # The seeds, named in a fixed order: libFuzzer shuffles them with its own
  # (seeded) generator, where a folder would give them in the order of the
  # file system. They are named from the repository's root, where the
  # targets run, as libFuzzer splits the list at commas, which the path of
  # a clone may hold. New inputs go to the empty work folder, which is never
  # read again (-reload=0).
  list="$work/$target.seeds"
  if [ -d "$seeds" ]; then
    find "$seeds" -type f | LC_ALL=C sort | paste -sd, - > "$list"
  else
    : > "$list"
  fi
  if [ -s "$list" ]; then options+=("-seed_inputs=@$list"); fi
  if [ "$CAMPAIGN" = 1 ]; then
    seed=${FUZZ_SEED:-$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 4294967295 + 1 ))}
    options+=("-max_total_time=$SECONDS_EACH")
    what="for ${SECONDS_EACH}s"
  else
    seed=${FUZZ_SEED:-1}
    # A generous bound on the time, only so that a machine that cannot
    # finish does not run on: not finishing the runs fails the target
    # (below) instead of ending it early with fewer runs.
    options+=("-runs=$runs" "-max_total_time=1800")
    what="for $runs runs"
  fi
  {
    echo "fuzz: $target $what from seed $seed, inputs up to $max_len bytes (FUZZ_SEED=$seed repeats it)"
    # -timeout: one input may take at most 30 s; -rss_limit_mb bounds memory.
    if ! $fixed "$bin/$target" -seed="$seed" -reload=0 -max_len="$max_len" -timeout=30 -rss_limit_mb=2048 \
         -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "${options[@]}" "$work/$target" \
         > "$work/$target.log" 2>&1; then
      tail -n 60 "$work/$target.log"
      touch "$work/$target.failed"
    else
      done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n 1)
      # What the run reached (the same on every machine for the same commit
      # and seed), and how long it took.
      grep -E 'DONE ' "$work/$target.log" | tail -n 1 | sed 's/ *lim:.*//;s/^#[0-9]*[[:space:]]*DONE */reached: /' || true
      grep -E '^stat::number_of_executed_units|^Done' "$work/$target.log" | tail -n 2 || true
      if [ "$CAMPAIGN" != 1 ] && [ "${done_runs:-0}" -lt "$runs" ]; then
        echo "fuzz: $target did not finish its $runs runs in time (a machine far too slow, or a target that hangs)"
        touch "$work/$target.failed"
      fi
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
# A campaign's findings become seeds of their targets.
if [ "$CAMPAIGN" = 1 ]; then
  for finding in "$artifacts"/fuzz_*-*; do
    [ -f "$finding" ] || continue
    base=$(basename "$finding")
    target=${base%%-*}
    folder="fuzz/corpus/${target#fuzz_}"
    mkdir -p "$folder"
    name="finding-$(sha1sum "$finding" | cut -c1-40)"
    if [ ! -e "$folder/$name" ]; then
      cp "$finding" "$folder/$name"
      echo "fuzz: $base is now the seed $folder/$name"
    fi
  done
fi
if [ -n "$failed" ]; then
  echo "fuzz: failed:$failed" >&2
  exit 1
fi
echo "fuzz: every target ran clean"
