#!/bin/sh
# Sets the machine up, builds everything in build/ and runs the test suites.
#   scripts/test.sh            release-with-assertions build in build/
#   BUILD_DIR=x SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in x/
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
# Under the path the script was started by, which may be a link (.ci/run).
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$PWD/$BUILD_DIR ;; esac
SANITIZE=${SANITIZE:-0}
JOBS=${JOBS:-$(nproc)}

# Line tables are enough for the tests' stack traces and cut the build time;
# the sanitizer build does not optimise, which compiles fastest and reports best.
if [ "$SANITIZE" = 1 ]; then FLAGS="-O0 -g1 -DNDEBUG"; else FLAGS="-O2 -g1 -DNDEBUG"; fi
cmake -S "$PWD" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$FLAGS" -DPLAVEX_SANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
# Undefined behaviour traps in the sanitizer build: AddressSanitizer then
# prints the stack of the trap.
if [ "$SANITIZE" = 1 ]; then
  ASAN_OPTIONS="handle_sigill=1 ${ASAN_OPTIONS:-}"
  export ASAN_OPTIONS
fi
# Each test program runs its tests once in an order of its own, so that a
# test that needs what another left behind fails; the seed is printed first
# (GTEST_SHUFFLE=0, or GTEST_RANDOM_SEED=n to run a printed order again).
GTEST_SHUFFLE=${GTEST_SHUFFLE:-1}
export GTEST_SHUFFLE
ctest --output-on-failure -j "$JOBS" --timeout 600
