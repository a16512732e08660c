#!/bin/sh
# The main job: sets the machine up, builds the module and its host tool, and
# runs both roads with the sample settings (examples/settings.txt):
#   - the payment order (default examples/order.xml) becomes the bank's CSV
#     files in out/export/ (emptied first, so each run shows its own files);
#   - the bank statement (default examples/statement.csv, or a .zip) becomes
#     statement XML in out/statement.xml (UTF-16LE, as the module returns
#     it) and out/statement-utf8.xml (the same converted to UTF-8).
#   scripts/run.sh [ORDER.xml [STATEMENT]]
# Paths are taken from the folder you run it in. JOBS=n builds with n jobs
# (default: every core), BUILD_DIR (default build) is inside the repository.
# The outputs of an earlier run are removed first; a run that fails ends
# with a line saying which step failed, and a status other than 0.
set -eu
STEP="checking the order and the statement named"
trap 'status=$?; [ "$status" -eq 0 ] || echo "run.sh: FAILED while $STEP (exit status $status)" >&2' EXIT
HERE=$(pwd)
absolute() { case "$1" in /*) printf '%s\n' "$1" ;; *) printf '%s/%s\n' "$HERE" "$1" ;; esac; }
cd "$(dirname "$0")/.."
ORDER=$(absolute "${1:-$(pwd)/examples/order.xml}")
STATEMENT=$(absolute "${2:-$(pwd)/examples/statement.csv}")
for f in "$ORDER" "$STATEMENT"; do
  [ -f "$f" ] || { echo "run.sh: $f is no file" >&2; exit 2; }
done
# What an earlier run left is never taken for this run's work.
rm -rf out/export out/settings.blob out/statement.xml out/statement-utf8.xml

STEP="setting the machine up (scripts/setup.sh)"
scripts/setup.sh
STEP="building the module and the host tool"
BUILD_DIR=${BUILD_DIR:-build}
# Under the path the script was started by, which may be a link (.ci/run).
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$PWD/$BUILD_DIR ;; esac
JOBS=${JOBS:-$(nproc)}
cmake -S "$PWD" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DPLAVEX_SANITIZE=0 >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS" --target plavex plavex_module
TOOL="$BUILD_DIR/plavex"

mkdir -p out/export
STEP="making the settings blob"
"$TOOL" settings write examples/settings.txt out/settings.blob
"$TOOL" info
STEP="exporting the payment order $ORDER"
echo "== export $ORDER"
"$TOOL" --settings out/settings.blob export "$ORDER" out/export
ls -l out/export
STEP="importing the statement $STATEMENT"
echo "== import $STATEMENT"
"$TOOL" --settings out/settings.blob import "$STATEMENT" out/statement.xml
"$TOOL" --settings out/settings.blob import "$STATEMENT" out/statement-utf8.xml --utf8
echo "statement XML: out/statement.xml (UTF-16LE), out/statement-utf8.xml (UTF-8)"
echo "run.sh: done"
