#!/bin/sh
# Builds the test programs with ThreadSanitizer in build-tsan/, each holding
# only its test files whose tests run threads (PLAVEX_THREAD_TESTS in
# tests/CMakeLists.txt), and runs them. A data race, a lock-order inversion
# (a possible deadlock) or any other report fails the run: the program stops
# at the first report with exit code 66.
#   scripts/tsan.sh                   every program
#   scripts/tsan.sh test_zrl ...      only the programs named
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD_DIR=${TSAN_BUILD_DIR:-build-tsan}
# Under the path the script was started by, which may be a link (.ci/run).
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$PWD/$BUILD_DIR ;; esac
JOBS=${JOBS:-$(nproc)}
if [ "$#" -gt 0 ]; then
  programs=$*
else
  programs="test_platform test_host test_zrl test_zcl test_core test_hbd test_profiler"
fi

# No optimisation: the framework compiles an eighth faster than at -O1,
# which more than pays for the slower tests, and the reports' stacks stay
# whole.
cmake -S "$PWD" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" \
  -DPLAVEX_SANITIZE=thread -DPLAVEX_BENCHMARKS=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" -j "$JOBS" --target $programs
cd "$BUILD_DIR"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  ctest --output-on-failure -j "$JOBS" --timeout 900 -R "^($(echo $programs | tr ' ' '|'))\$"
