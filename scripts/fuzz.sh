#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each of
# them on its seeds in fuzz/corpus/<name>/ with its dictionary
# fuzz/dict/<name>.dict (when it has one). A campaign may grow inputs up to
# the size of the target's largest real inputs: `max_len` in
# fuzz/<target>.options, else 64 KiB. A crash, a sanitizer report, a leak,
# a slow input or running out of memory fails the script.
#
# Two modes:
#   scripts/fuzz.sh                      the replay (CI): every seed of each
#                                        target runs once, in a fixed order,
#                                        and nothing else: its answer is a
#                                        function of the commit alone. Per
#                                        target one line, "fuzz: replay NAME
#                                        ...", gives the seeds' count, the
#                                        coverage they reach and the verdict;
#                                        two replays of one commit print the
#                                        same lines on any machine
#                                        (scripts/fuzz-compare.sh compares
#                                        two logs). A second line names the
#                                        slowest seed and its time, each seed
#                                        having run alone in a pass of its
#                                        own.
#   FUZZ_CAMPAIGN=1 scripts/fuzz.sh      a campaign: from the seeds, a fresh
#                                        random seed per target (printed, so
#                                        that a run can be repeated with
#                                        FUZZ_SEED=n), bounded by time
#                                        (FUZZ_SECONDS, default 600 each).
#                                        What it grew is merged down to the
#                                        inputs that reach what the seeds do
#                                        not, into build-fuzz/fuzz-grown/
#                                        <name>/, and the command that copies
#                                        them into the seeds is printed: a
#                                        change to a reader runs its targets'
#                                        campaign and commits what it found,
#                                        which CI replays from then on. Every
#                                        failing input is added to the
#                                        target's seeds (fuzz/corpus/<name>/
#                                        finding-<sha1>): mend the fault,
#                                        then commit the seed with the mend.
# Either mode:
#   scripts/fuzz.sh fuzz_xml_tree ...    only the targets named
#   FUZZ_TESTS=1 scripts/fuzz.sh         first the test programs too, built
#                                        in the same folder and run (CI)
#   FUZZ_TIMEOUT=s                       the time one input may take (300 s:
#                                        far above the slowest seed under the
#                                        sanitizers on a loaded machine, so
#                                        that the machine's speed decides
#                                        nothing)
# Targets run as many at once as there are cores (JOBS); each runs alone on
# its core and does not depend on the others.
#
# Nothing of the caller's environment reaches a target: it runs with a
# fixed one (time zone, locale, umask, the framework's clock and today's
# date for the exports, the machine's name, HOME and TMPDIR in a folder of
# a fixed name, the address space laid out alike, no helper threads,
# signals neither ignored nor blocked; fuzz/FuzzFixedRun.h
# fixes the same for a target run by hand), so that the code a seed runs
# is the same from run to run. The folder is /tmp/plavex-fuzz/<target>,
# held by one run at a time: a second run at once waits for it. The target
# runs there as its working folder, from a copy of the program under that
# folder's path (what the clone's folder is reaches nothing: getcwd and
# /proc/self/exe name the place), with its seeds and dictionary reached
# through links in the place; with no descriptor but 0 (/dev/null), 1 and
# 2; with fixed resource limits (the stack's decides the address space's
# layout); and, where the kernel allows it (root), in namespaces of its own:
# a host name of its own (plavex-fuzz) and process ids that start at 1, so
# that the program's pid is the same at every run.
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
TIMEOUT=${FUZZ_TIMEOUT:-300}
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
  # The time-out only ends a program that hangs: the driver's suite, which
  # imports statements of megabytes under the sanitizers, took 235 s on
  # two idle cores and three times that on a busy machine.
  cmake --build "$BUILD_DIR" -j "$JOBS"
  (cd "$BUILD_DIR" && ASAN_OPTIONS="handle_sigill=1 ${ASAN_OPTIONS:-}" \
     ctest --output-on-failure -j "$JOBS" --timeout 1800)
else
  cmake --build "$BUILD_DIR" -j "$JOBS" --target fuzz_targets
fi

if [ "$#" -gt 0 ]; then
  targets=$*
else
  targets=$(cd "$BUILD_DIR/fuzz" && ls fuzz_* | LC_ALL=C sort)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/plavex-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
bin=$(cd "$BUILD_DIR/fuzz" && pwd)
# A failing input is kept here (crash-*, leak-*, timeout-*, oom-*).
artifacts=$(cd "$BUILD_DIR" && pwd)/fuzz-artifacts
rm -rf "$artifacts"
mkdir -p "$artifacts"
grown=$(cd "$BUILD_DIR" && pwd)/fuzz-grown
if [ "$CAMPAIGN" = 1 ]; then rm -rf "$grown"; fi
# Each target runs with the address space laid out alike at every run:
# code that orders or hashes by address would otherwise run other branches
# from run to run. A machine that forbids it says so.
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R)
else
  fixed=()
  echo "fuzz: this machine cannot fix the address space's layout (setarch -R): the coverage may differ elsewhere" >&2
fi
# The folders made from here on (the targets' places, their home and temporary
# folders) have one mode whatever the caller's umask.
umask 022
# The places of fixed names: their paths reach the code under test (scratch
# folders, temporary files, the logs), and a path of another length or
# other letters runs the loops over it other times.
places=/tmp/plavex-fuzz
if ! { mkdir -p "$places" && [ -w "$places" ] && [ -O "$places" ]; } 2>/dev/null; then
  places=$work/places
  mkdir -p "$places"
  echo "fuzz: /tmp/plavex-fuzz is not this user's: the targets run under $places, and their coverage may differ from other runs'" >&2
fi

# The resource limits every target runs with, whatever the caller's
# (soft and hard alike; `ulimit` letters, sizes in KiB): an unlimited
# stack alone lays the address space out bottom-up, which setarch -R does
# not undo, and code that orders or hashes by address then runs other
# branches (five targets reached other coverage under `ulimit -s
# unlimited`). A machine that cannot set one says so.
limits=(c=0 d=unlimited e=0 f=unlimited i=63535 l=8192 m=unlimited n=1024 q=819200 r=0 s=8192 t=unlimited
        u=63535 v=unlimited x=unlimited)
set_limits() {
  local limit
  for limit in "${limits[@]}"; do
    ulimit -"${limit%%=*}" "${limit#*=}" 2>/dev/null || ulimit -S -"${limit%%=*}" "${limit#*=}" 2>/dev/null || return 1
  done
}
if ! (set_limits); then
  echo "fuzz: this machine cannot fix the resource limits (${limits[*]}): the coverage may differ elsewhere" >&2
fi
# The host name and the process ids: in namespaces of their own (root, or
# a kernel that lets users have them), else the machine's, which the
# configuration and the host's sessions read.
if unshare --uts --pid --fork --mount-proc sh -c 'hostname plavex-fuzz' 2>/dev/null; then
  isolated=1
else
  isolated=0
  echo "fuzz: this machine cannot give a target a host name and process ids of its own (unshare): the coverage may differ elsewhere" >&2
fi

# Runs the program $place/<target> with the fixed environment, in the place.
# The program's arguments and environment are its stack's first bytes:
# every path they hold lies in the place, and PATH is a fixed one, so that
# a caller's TMPDIR, PATH or clone of another length does not move the
# stack (an input's deepest stack is one of the features counted: with
# TMPDIR one letter longer, a replay of the data tree's seeds reached one
# feature less). Every descriptor above 2 is closed (the script's own locks
# too) and the standard input is /dev/null. In namespaces of their own the
# program is bound onto $place/<target> (copied there otherwise), so that
# /proc/self/exe names the place, the host name is plavex-fuzz, and the
# program's pid is 4 (after the namespace's shell, hostname and mount).
run_fixed() {
  local place=$1 program=$2
  shift 2
  (
    umask 022
    set_limits || true
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      if [ "$fd" -gt 2 ]; then eval "exec $fd>&-"; fi
    done
    exec 0</dev/null
    cd "$place"
    set -- "${fixed[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$place/home" \
       TMPDIR="$place/tmp" TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8 \
       PLAVEX_FIXED_NOW=20260316101500 PLAVEX_EXPORT_TODAY=20260316 VELTO_NET=FUZZ PLAVEX_HELPER_THREADS=0 \
       "$place/$program" "$@"
    if [ "$isolated" = 1 ]; then
      exec unshare --uts --pid --fork --mount-proc /bin/bash -c \
        'hostname plavex-fuzz && mount --bind "$0" "$1" || exit 125; shift; "$@"; status=$?; exit $status' \
        "$bin/$program" "$place/$program" "$@"
    else
      cmp -s "$bin/$program" "$place/$program" || cp "$bin/$program" "$place/$program"
      exec "$@"
    fi
  )
}

# Runs one target; its output goes to $work/<target>.out, a failure leaves
# $work/<target>.failed behind.
run_target() {
  target=$1
  name=${target#fuzz_}
  seeds="fuzz/corpus/$name"
  place=$places/$target
  mkdir -p "$place"
  # One run at a time in the place (another run of the script waits).
  exec 8>"$places/$target.lock"
  flock 8
  rm -rf "$place"/home "$place"/tmp "$place"/new "$place"/merged
  mkdir -p "$place/home" "$place/tmp" "$place/new"
  # The program (bound or copied there as it runs), the folder of failing
  # inputs, the seeds and the dictionary under the place's path: the
  # target runs in the place and names them from there.
  if [ -L "$place/$target" ] || [ ! -f "$place/$target" ]; then rm -f "$place/$target" && : > "$place/$target"; fi
  ln -sfn "$artifacts" "$place/artifacts"
  ln -sfn "$PWD/$seeds" "$place/corpus"
  # The target's options, one argument each whatever the paths hold
  # (a TMPDIR or a clone with blanks in its name).
  options=()
  dict="fuzz/dict/$name.dict"
  rm -f "$place/dict"
  if [ -f "$dict" ]; then ln -s "$PWD/$dict" "$place/dict" && options+=("-dict=dict"); fi
  max_len=65536
  if [ -f "fuzz/$target.options" ]; then
    m=$(sed -n 's/^max_len *= *\([0-9][0-9]*\).*/\1/p' "fuzz/$target.options")
    if [ -n "$m" ]; then max_len=$m; fi
  fi
  # The seeds in a fixed order, named from the repository's root here and
  # from the place (corpus/...) for the target (libFuzzer splits a list at
  # commas, which the path of a clone may hold).
  mapfile -t files < <(if [ -d "$seeds" ]; then find "$seeds" -type f | LC_ALL=C sort; fi)
  inputs=("${files[@]/#$seeds\//corpus/}")
  list="$place/seeds"
  if [ "${#files[@]}" -gt 0 ]; then printf '%s\n' "${inputs[@]}" | paste -sd, - > "$list"; else : > "$list"; fi
  if [ -s "$list" ]; then options+=("-seed_inputs=@seeds"); fi
  # No report of slow inputs: libFuzzer reports an input slower than 10 s
  # (by the clock, so more of them on a busy machine) and writes it out,
  # and what that takes from the heap moves where the next inputs' objects
  # lie, and the branches of the tables keyed by their addresses with them
  # (under load, the module's exports reached other coverage from one
  # replay to the next). The time-out ends what is too slow.
  common=(-timeout="$TIMEOUT" -report_slow_units="$TIMEOUT" -rss_limit_mb=2048 -max_len="$max_len"
          -artifact_prefix="$place/artifacts/$target-")
  {
    if [ "$CAMPAIGN" = 1 ]; then
      seed=${FUZZ_SEED:-$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 4294967295 + 1 ))}
      echo "fuzz: $target for ${SECONDS_EACH}s from seed $seed, inputs up to $max_len bytes (FUZZ_SEED=$seed repeats it)"
      if ! run_fixed "$place" "$target" -seed="$seed" -reload=0 -max_total_time="$SECONDS_EACH" \
           -print_final_stats=1 "${common[@]}" "${options[@]}" "$place/new" > "$work/$target.log" 2>&1; then
        tail -n 60 "$work/$target.log"
        touch "$work/$target.failed"
      fi
      grep -E 'DONE ' "$work/$target.log" | tail -n 1 | sed 's/ *lim:.*//;s/^#[0-9]*[[:space:]]*DONE */reached: /' || true
      # What it grew, down to the inputs that reach more than the seeds:
      # merged into a copy of the seeds, whose own files are then left out.
      mkdir -p "$place/merged"
      if [ "${#files[@]}" -gt 0 ]; then cp "${files[@]}" "$place/merged/"; fi
      if run_fixed "$place" "$target" -merge=1 "${common[@]}" "$place/merged" "$place/new" \
           > "$work/$target.merge.log" 2>&1; then
        mkdir -p "$grown/$name"
        for f in "$place/merged"/*; do
          [ -f "$f" ] || continue
          if [ ! -e "$seeds/$(basename "$f")" ]; then mv "$f" "$grown/$name/"; fi
        done
        count=$(find "$grown/$name" -type f | wc -l)
        if [ "$count" -gt 0 ]; then
          echo "fuzz: $target grew $count inputs that reach more than its seeds: cp $grown/$name/* $seeds/"
        else
          rmdir "$grown/$name"
          echo "fuzz: $target grew nothing its seeds do not reach"
        fi
      else
        tail -n 20 "$work/$target.merge.log"
        echo "fuzz: $target: the merge of what it grew failed"
        touch "$work/$target.failed"
      fi
    else
      # Each seed alone, for its time: the slowest is named.
      verdict=ok
      slowest=""
      if [ "${#files[@]}" -gt 0 ]; then
        if ! run_fixed "$place" "$target" "${common[@]}" "${inputs[@]}" > "$work/$target.times" 2>&1; then
          tail -n 60 "$work/$target.times"
          verdict=FAILED
        fi
        slowest=$(sed -n "s|^Executed corpus/\\(.*\\) in \\([0-9][0-9]*\\) ms\$|\\2 $seeds/\\1|p" "$work/$target.times" |
                  LC_ALL=C sort -k1,1nr | head -n 1)
      fi
      # Then all of them in one process, for the coverage they reach
      # together; nothing is explored (-runs=0), nothing is written.
      rm -rf "$place/tmp" "$place/home" && mkdir -p "$place/tmp" "$place/home"
      # Without libFuzzer's thread that watches the memory (which made the
      # features of one seed differ from run to run): one allocation is
      # bounded alone here, the whole memory by the pass above.
      if ! run_fixed "$place" "$target" -seed=1 -runs=0 -shuffle=0 -print_final_stats=1 "${common[@]}" \
           -rss_limit_mb=0 -malloc_limit_mb=2048 "${options[@]}" "$place/new" > "$work/$target.log" 2>&1; then
        tail -n 60 "$work/$target.log"
        verdict=FAILED
      fi
      reached=$(grep -E '(INITED|DONE) ' "$work/$target.log" | tail -n 1 |
                sed -n 's/.*\(cov: [0-9]* ft: [0-9]* corp: [0-9]*\/[0-9]*[a-zA-Z]*\).*/\1/p')
      executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n 1)
      # The seeds ran to their end (libFuzzer's INITED line, printed once
      # the last seed ran: an empty file is skipped, and an input that
      # leaks may run twice, so the runs are no count of the files).
      if [ -z "$reached" ]; then verdict=FAILED; fi
      echo "fuzz: replay $target ${#files[@]} seeds, ${executed:-0} runs, ${reached:-no coverage}: $verdict"
      if [ -n "$slowest" ]; then
        echo "fuzz: slowest seed of $target: ${slowest#* } in ${slowest%% *} ms (time-out ${TIMEOUT} s)"
      fi
      if [ "$verdict" != ok ]; then touch "$work/$target.failed"; fi
    fi
  } > "$work/$target.out"
  rm -rf "$place"/home "$place"/tmp "$place"/new "$place"/merged
  exec 8>&-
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
