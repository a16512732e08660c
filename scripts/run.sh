#!/bin/sh
# The main job: sets the machine up, builds what is needed and runs it.
# Until the driver's host tool exists this runs the framework demo.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target plavex-demo >/dev/null
exec "$BUILD_DIR/tools/plavex-demo" "$@"
