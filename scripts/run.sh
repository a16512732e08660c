#!/bin/sh
# The main job: sets the machine up, builds the module and its host tool, and
# runs both roads on the module's embedded default settings:
#   - the sample payment order (examples/order.xml) becomes the bank's CSV
#     files in out/export/;
#   - the sample bank statement (examples/statement.csv) becomes statement
#     XML in out/statement.xml (UTF-16LE, as the module returns it) and
#     out/statement-utf8.xml (the same converted to UTF-8).
# Other orders or statements: scripts/run.sh ORDER.xml STATEMENT.csv
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
ORDER=$(realpath "${1:-examples/order.xml}")
STATEMENT=$(realpath "${2:-examples/statement.csv}")
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DPLAVEX_SANITIZE=0 >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target plavex plavex_module >/dev/null
TOOL="$BUILD_DIR/plavex"
mkdir -p out/export
"$TOOL" info
echo "== export $ORDER"
"$TOOL" export "$ORDER" out/export
ls -l out/export
echo "== import $STATEMENT"
"$TOOL" import "$STATEMENT" out/statement.xml
"$TOOL" import "$STATEMENT" out/statement-utf8.xml --utf8
echo "statement XML: out/statement.xml (UTF-16LE), out/statement-utf8.xml (UTF-8)"
