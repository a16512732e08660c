#!/bin/bash
# Sets the import of a large statement by the host tool against the machine's
# I/O floor, measured in the same run:
#   floor  = reading the statement file with cat + writing a file of the size
#            of the statement XML (from /dev/zero)
#   plavex = `plavex import STATEMENT OUT.xml` (load the module, read, parse,
#            write the UTF-16 statement XML)
# and the same for the UTF-8 road (`plavex import --utf8`, against writing a
# file of the UTF-8 XML's size). Prints the times (the best of RUNS runs
# each), their ratios (target: 1.25x or less), the tool's peak memory and
# that peak as a multiple of the XML size (target: 1.2x or less).
#   scripts/bench-io-floor.sh [BUILD_DIR] [LINES]
#   BUILD_DIR defaults to build, LINES to 1000000; RUNS (default 3) and
#   TMPDIR are taken from the environment.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
LINES=${2:-1000000}
RUNS=${RUNS:-3}
TOOL="$BUILD_DIR/plavex"
[ -x "$TOOL" ] || { echo "no $TOOL: build the target plavex first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/plavex-floor.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
IN="$WORK/statement.csv"

# The bank's statement layout, ASCII only (the same bytes in every code page).
awk -v n="$LINES" 'BEGIN {
  for (i = 0; i < n; i++) {
    day = 1 + i % 28
    printf "%02d.03.24,19-1234567899/0200,\"Platba faktury %d\",%d,0200,\"%s%d,%02d\",EUR,%010d,0308,,%02d.03.24,\"Dodavatel %d\"\r\n",
      day, i, 2000000000 + i, (i % 3 ? "-" : ""), 1 + i % 9999, i % 100, i, day, i % 977
  }
}' > "$IN"
IN_BYTES=$(stat -c %s "$IN")

now() { date +%s.%N; }
best() { if [ -z "$1" ] || awk -v a="$2" -v b="$1" 'BEGIN { exit !(a < b) }'; then echo "$2"; else echo "$1"; fi; }

cat "$IN" > /dev/null  # the input in the page cache for both sides

# The tool, RUNS times each way (OPTIONS: none, or --utf8); the best time
# and the peak memory from /usr/bin/time (kB) in TOOL_BEST and PEAK_KB, the
# XML's size in XML_BYTES.
run_tool() {
  TOOL_BEST=""
  PEAK_KB=0
  for _ in $(seq "$RUNS"); do
    rm -f "$WORK/out.xml"
    t0=$(now)
    /usr/bin/time -f "%M" -o "$WORK/time.txt" "$TOOL" import "$IN" "$WORK/out.xml" "$@" 2> "$WORK/err.txt" || {
      echo "plavex failed:" >&2; cat "$WORK/err.txt" >&2; exit 1; }
    t1=$(now)
    TOOL_BEST=$(best "$TOOL_BEST" "$(echo "$t1 - $t0" | bc -l)")
    kb=$(tail -n 1 "$WORK/time.txt")
    [ "$kb" -gt "$PEAK_KB" ] && PEAK_KB=$kb
  done
  XML_BYTES=$(stat -c %s "$WORK/out.xml")
  rm -f "$WORK/out.xml"
}

# The floor of writing BYTES: read the input, write as many bytes.
run_floor() {
  FLOOR_BEST=""
  for _ in $(seq "$RUNS"); do
    rm -f "$WORK/floor.out"
    t0=$(now)
    cat "$IN" > /dev/null
    head -c "$1" /dev/zero > "$WORK/floor.out"
    t1=$(now)
    FLOOR_BEST=$(best "$FLOOR_BEST" "$(echo "$t1 - $t0" | bc -l)")
  done
  rm -f "$WORK/floor.out"
}

run_tool
TOOL16=$TOOL_BEST PEAK16=$PEAK_KB XML16=$XML_BYTES
run_floor "$XML16"
FLOOR16=$FLOOR_BEST
run_tool --utf8
TOOL8=$TOOL_BEST PEAK8=$PEAK_KB XML8=$XML_BYTES
run_floor "$XML8"
FLOOR8=$FLOOR_BEST

awk -v lines="$LINES" -v inb="$IN_BYTES" -v xml="$XML16" -v tool="$TOOL16" -v floor="$FLOOR16" -v peak="$PEAK16" \
    -v xml8="$XML8" -v tool8="$TOOL8" -v floor8="$FLOOR8" -v peak8="$PEAK8" 'BEGIN {
  ratio = tool / floor
  mem = peak * 1024 / xml
  ratio8 = tool8 / floor8
  mem8 = peak8 * 1024 / xml8
  printf "statement: %d lines, %.1f MB CSV, %.1f MB XML (UTF-16), %.1f MB XML (UTF-8)\n", lines, inb / 1e6, xml / 1e6, xml8 / 1e6
  printf "I/O floor (cat + write):  %8.3f s\n", floor
  printf "plavex import:            %8.3f s  (%.0f lines/s)\n", tool, lines / tool
  printf "time ratio:               %8.2fx  (target <= 1.25x: %s)\n", ratio, ratio <= 1.25 ? "met" : "NOT MET"
  printf "peak memory:              %8.1f MB = %.2fx the XML (target <= 1.2x: %s)\n", peak / 1024, mem, mem <= 1.2 ? "met" : "NOT MET"
  printf "I/O floor UTF-8 (cat + write): %8.3f s\n", floor8
  printf "plavex import --utf8:     %8.3f s  (%.0f lines/s)\n", tool8, lines / tool8
  printf "time ratio UTF-8:         %8.2fx  (target <= 1.25x: %s)\n", ratio8, ratio8 <= 1.25 ? "met" : "NOT MET"
  printf "peak memory UTF-8:        %8.1f MB = %.2fx the XML (target <= 1.2x: %s)\n", peak8 / 1024, mem8, mem8 <= 1.2 ? "met" : "NOT MET"
}'
