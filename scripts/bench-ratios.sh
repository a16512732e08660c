#!/bin/bash
# The four speed figures of the module side by side, measured in one run,
# each as a ratio to what it is set against on this machine at that time
# (so that they hold up when the machine is busy):
#   import time   `plavex import` of a statement of LINES lines against the
#                 I/O floor (reading the statement, writing a file of the
#                 XML's size)                           target <= 1.25x
#   import memory the import's peak memory against the XML   <= 1.2x
#   module start  median dlopen + GetWhoIsWho + dlclose of Plavex.hbd in a
#                 fresh process against the 10 ms budget (the empty shared
#                 object's figure beside it)              <= 1x
#   export        SendPaymentOrder of a 10,000-row order against a bare
#                 libxml2 parse of the same document     <= 2x
# The machine's load average is printed before and after.
#   scripts/bench-ratios.sh [BUILD_DIR] [LINES]
#   BUILD_DIR defaults to build, LINES to 1000000; the targets plavex,
#   bench_start and bench_export must be built. RUNS (the import, default
#   3) and ROUNDS (the start, default 20; the export, default 15) are taken
#   from the environment.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
LINES=${2:-1000000}
for f in "$BUILD_DIR/plavex" "$BUILD_DIR/benchmarks/bench_start" "$BUILD_DIR/benchmarks/bench_export"; do
  [ -x "$f" ] || { echo "no $f: build the targets plavex bench_start bench_export first" >&2; exit 2; }
done

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plavex-ratios.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

scripts/bench-io-floor.sh "$BUILD_DIR" "$LINES" > "$WORK/import.txt"
"$BUILD_DIR/benchmarks/bench_start" --rounds "${ROUNDS:-20}" > "$WORK/start.txt"
"$BUILD_DIR/benchmarks/bench_export" --rounds "${ROUNDS:-15}" > "$WORK/export.txt"
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

for f in import start export; do sed 's/^/  /' "$WORK/$f.txt"; done
echo

# The figures out of the three reports.
field() { sed -n "s/^$2 *\([0-9.]*\).*/\1/p" "$WORK/$1.txt" | head -n 1; }
FLOOR=$(field import 'I\/O floor (cat + write):')
IMPORT=$(field import 'plavex import:')
PEAK=$(sed -n 's/^peak memory: *\([0-9.]*\) MB.*/\1/p' "$WORK/import.txt")
XML_MB=$(sed -n 's/^statement:.* \([0-9.]*\) MB XML.*/\1/p' "$WORK/import.txt")
START=$(sed -n 's/^  Plavex.hbd: *median *\([0-9.]*\) ms.*/\1/p' "$WORK/start.txt")
EMPTY=$(sed -n 's/^  empty object: *median *\([0-9.]*\) ms.*/\1/p' "$WORK/start.txt")
EXPORT=$(field export 'export (SendPaymentOrder):')
PARSE=$(field export 'bare libxml2 parse:')
for v in FLOOR IMPORT PEAK XML_MB START EMPTY EXPORT PARSE; do
  [ -n "${!v}" ] || { echo "could not read the figure $v from the reports above" >&2; exit 1; }
done

awk -v floor="$FLOOR" -v import="$IMPORT" -v peak="$PEAK" -v xml="$XML_MB" -v start="$START" \
    -v empty="$EMPTY" -v export="$EXPORT" -v parse="$PARSE" -v lines="$LINES" \
    -v before="$LOAD_BEFORE" -v after="$LOAD_AFTER" 'BEGIN {
  peak_mb = peak * 1.048576  # the report gives MiB
  n = 0
  row(sprintf("import time (%d lines)", lines), sprintf("%.3f s vs floor %.3f s", import, floor), import / floor, 1.25)
  row("import peak memory", sprintf("%.0f MB vs XML %.0f MB", peak_mb, xml), peak_mb / xml, 1.2)
  row("module start (median)", sprintf("%.2f ms vs 10 ms (empty .so %.2f ms)", start, empty), start / 10, 1)
  row("export (10,000 rows)", sprintf("%.1f ms vs parse %.1f ms", export, parse), export / parse, 2)
  printf "%-28s %-42s %7s %7s  %s\n", "figure", "measured", "ratio", "target", ""
  for (i = 0; i < n; i++) print lines_out[i]
  printf "load average (1, 5, 15 min): %s before, %s after; %d cores\n", before, after, cores()

}
function row(name, detail, ratio, target) {
  ok = ratio <= target
  all = (n == 0 ? ok : all && ok)
  lines_out[n++] = sprintf("%-28s %-42s %6.2fx %6.2fx  %s", name, detail, ratio, target, ok ? "met" : "NOT MET")
}
function cores(   c, line) {
  c = 0
  while ((getline line < "/proc/cpuinfo") > 0) if (line ~ /^processor/) c++
  return c
}'
