#!/bin/sh
# Sets the machine up, builds everything in build/ and runs the test suites.
#   scripts/test.sh            release-with-assertions build in build/
#   BUILD_DIR=x SANITIZE=1 scripts/test.sh   AddressSanitizer + UBSan build in x/
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
SANITIZE=${SANITIZE:-0}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLAVEX_SANITIZE="$SANITIZE" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
cd "$BUILD_DIR"
ctest --output-on-failure -j "$JOBS" --timeout 600
