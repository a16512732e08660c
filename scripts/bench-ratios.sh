#!/bin/bash
# The speed figures of the module side by side, measured in one run, each
# as a ratio to what it is set against on this machine at that time (so
# that they hold up when the machine is busy):
#   import time    `plavex import` of a statement of LINES lines against the
#                  I/O floor (reading the statement, writing a file of the
#                  XML's size)                          target <= 1.25x
#                  the same with --utf8 against the floor of the UTF-8
#                  XML's size                           target <= 1.25x
#   import memory  the import's peak memory against the XML  <= 1.2x
#   module start   median dlopen + GetWhoIsWho + dlclose of Plavex.hbd in a
#                  fresh process against the 10 ms budget (the empty shared
#                  object's figure beside it)             <= 1x
#   attach+detach  the same, ROUNDS rounds in one process: the median
#                  against the 10 ms budget                <= 1x
#                  and the median processor time against the empty
#                  shared object's (a busy machine stretches the time on
#                  the clock, not the processor time)        <= 20x
#   export         SendPaymentOrder of a 10,000-row order against a bare
#                  libxml2 parse of the same document     <= 2x
#   IF, IfCase     a prepared IF(...) and IfCase(...) per row of a data set
#                  against their conditions alone (processor time)  <= 2x
#   memory data set, 1,000,000 records, against SQLite on the same rows:
#                  GotoBookmark, RecNo, Edit+Post against a rowid look-up
#                  or update                              <= 5x
#                  sorting by a float and by a text against ORDER BY  <= 3x
#                  memory per record against SQLite's in-memory table  <= 2x
#                  scrolling records with 1 MB blobs (not read) against
#                  the same records without               <= 2x
#   host entities  the host stand-in's entity road (bench_entity: one load
#                  per call; many saves in one transaction) against the same
#                  SQL through Python's sqlite3 on the same rows
#                  (scripts/bench-entity-base.py)         <= 2x
#   grid copy      select all + copy of 1,000,000 rows of the framework DB
#                  grid (bench_dbgrid; an integer, a text, an amount, a date
#                  and a currency column): headless against the SQLite shell
#                  writing the same rows as TAB-separated text to a file
#                  <= 1x; end to end on an X11 display (an Xvfb server of the
#                  benchmark's own) against one second     <= 1x
#   grid export    select all + export of the same rows as a workbook
#                  against a plain libxlsxwriter loop writing the same cells
#                  in the same mode                        <= 2x
# Then the controls and readers, each at a small and a large size
# (scripts/bench-sweep.py): per control and reader operation the cost at
# 1,000 items and at 1,000,000 (100,000 where a million does not fit) and
# their ratio                                          target <= 2x
# (among them a click and a key in the code editor on one wrapped line of
# 1,000 and of 1,000,000 characters, and a move of the script editor's caret
# beside a bracket pair on one line of 5 and of 50 million characters), and
# the memory the component stream,
# the settings blob and the script entity collector hold per byte they
# read, at both sizes                                  target <= 20x
# The machine's load average is printed before and after.
#   scripts/bench-ratios.sh [BUILD_DIR] [LINES]
#   BUILD_DIR defaults to build, LINES to 1000000; the targets plavex,
#   bench_start, bench_export, bench_expr, bench_memds, bench_entity and
#   bench_dbgrid must be built (for the sweep also bench_controls,
#   bench_listview, bench_virtualtree, bench_grids, bench_classes,
#   bench_parameters, bench_styles, bench_xml, bench_csv, bench_datatree,
#   bench_codeedit and bench_script_parser),
#   and python3, sqlite3 and Xvfb be there. RUNS (the import, default 3) and
#   ROUNDS (the start, default 20; the export, default 15) are taken from the
#   environment; PARTS chooses what runs ("module sweep", the default, or one
#   of the two).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
LINES=${2:-1000000}
PARTS=${PARTS:-module sweep}
# The system's Python (the first one on the path may be a version manager's
# shim).
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
if [[ " $PARTS " == *" module "* ]]; then
for f in "$BUILD_DIR/plavex" "$BUILD_DIR/benchmarks/bench_start" "$BUILD_DIR/benchmarks/bench_export" \
         "$BUILD_DIR/benchmarks/bench_expr" "$BUILD_DIR/benchmarks/bench_memds" \
         "$BUILD_DIR/benchmarks/bench_entity" "$BUILD_DIR/benchmarks/bench_dbgrid"; do
  [ -x "$f" ] || { echo "no $f: build the targets plavex bench_start bench_export bench_expr bench_memds bench_entity bench_dbgrid first" >&2; exit 2; }
done

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plavex-ratios.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

scripts/bench-io-floor.sh "$BUILD_DIR" "$LINES" > "$WORK/import.txt"
"$BUILD_DIR/benchmarks/bench_start" --rounds "${ROUNDS:-20}" > "$WORK/start.txt"
"$BUILD_DIR/benchmarks/bench_export" --rounds "${ROUNDS:-15}" > "$WORK/export.txt"
"$BUILD_DIR/benchmarks/bench_expr" --benchmark_filter='^BM_PreparedPerRow/' --benchmark_min_time=0.5 \
  --benchmark_format=csv 2>/dev/null | grep '^"BM_' > "$WORK/expr.txt"
"$BUILD_DIR/benchmarks/bench_memds" --benchmark_color=false 2>/dev/null | sed -n '/^ours vs baseline/,$p' > "$WORK/memds.txt"
"$BUILD_DIR/benchmarks/bench_entity" --plain > "$WORK/entity.txt"
"$PYTHON" scripts/bench-entity-base.py | sed 's/^/python /' >> "$WORK/entity.txt"
"$BUILD_DIR/benchmarks/bench_dbgrid" --benchmark_filter='^BM_Grid(CopyAll(_|X11)|Export_)' --benchmark_color=false 2>/dev/null |
  sed -n '/^copy of /,$p' > "$WORK/dbgrid.txt"
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

for f in import start export expr memds entity dbgrid; do sed 's/^/  /' "$WORK/$f.txt"; done
echo

# The figures out of the reports.
field() { sed -n "s/^$2 *\([0-9.]*\).*/\1/p" "$WORK/$1.txt" | head -n 1; }
FLOOR=$(field import 'I\/O floor (cat + write):')
IMPORT=$(field import 'plavex import:')
FLOOR8=$(field import 'I\/O floor UTF-8 (cat + write):')
IMPORT8=$(field import 'plavex import --utf8:')
PEAK=$(sed -n 's/^peak memory: *\([0-9.]*\) MB.*/\1/p' "$WORK/import.txt")
XML_MB=$(sed -n 's/^statement:.* \([0-9.]*\) MB XML (UTF-16).*/\1/p' "$WORK/import.txt")
# The start report: the fresh-process block first, then the one-process block.
start() { sed -n "s/^  $1 *median *\([0-9.]*\) ms.*/\1/p" "$WORK/start.txt" | sed -n "$2p"; }
start_cpu() { sed -n "s/^  $1 .*processor median *\([0-9.]*\) ms.*/\1/p" "$WORK/start.txt" | sed -n "$2p"; }
START=$(start 'Plavex.hbd:' 1)
EMPTY=$(start 'empty object:' 1)
ATTACH=$(start 'Plavex.hbd:' 2)
ATTACH_CPU=$(start_cpu 'Plavex.hbd:' 2)
ATTACH_EMPTY_CPU=$(start_cpu 'empty object:' 2)
# Processor time per row (the CSV's fourth column) of BM_PreparedPerRow/N.
per_row() { awk -F, -v n="\"BM_PreparedPerRow/$1\"" '$1 == n { print $4 }' "$WORK/expr.txt"; }
IF_ROW=$(per_row 2)
IFCASE_ROW=$(per_row 3)
IF_ALONE=$(per_row 4)
IFCASE_ALONE=$(per_row 5)
# The memory data set's ratios, as its own report prints them.
memds() { sed -n "s/^BM_$1_Ours[^ ]* *\([0-9.]*\)x.*/\1/p" "$WORK/memds.txt" | head -n 1; }
MDS_GOTO=$(memds GotoBookmark)
MDS_RECNO=$(memds RecNo)
MDS_POST=$(memds EditPost)
MDS_SORTF=$(memds SortFloat)
MDS_SORTT=$(memds SortText)
MDS_BLOBS=$(memds ScrollBlobs)
MDS_MEM=$(sed -n 's/^memory per record: .* \([0-9.]*\)x$/\1/p' "$WORK/memds.txt")
ENTITY_LOAD=$(field entity 'entity load:')
ENTITY_SAVE=$(field entity 'entity save:')
BASE_LOAD=$(field entity 'python entity load:')
BASE_SAVE=$(field entity 'python entity save:')
# The grid copy: "grid copy headless: A ms vs sqlite3 shell B ms = ..." and
# "grid copy X11: A ms vs budget B ms = ...".
copy() { sed -n "s/^grid copy $1: \([0-9.]*\) ms vs [a-z0-9 ]* \([0-9.]*\) ms.*/\\$2/p" "$WORK/dbgrid.txt"; }
COPY=$(copy headless 1)
COPY_SHELL=$(copy headless 2)
COPY_X11=$(copy X11 1)
COPY_BUDGET=$(copy X11 2)
# "grid export: A ms vs libxlsxwriter loop B ms = ...".
EXPORT_GRID=$(sed -n 's/^grid export: \([0-9.]*\) ms vs .* \([0-9.]*\) ms = .*/\1/p' "$WORK/dbgrid.txt")
EXPORT_BASE=$(sed -n 's/^grid export: \([0-9.]*\) ms vs .* \([0-9.]*\) ms = .*/\2/p' "$WORK/dbgrid.txt")
EXPORT=$(field export 'export (SendPaymentOrder):')
PARSE=$(field export 'bare libxml2 parse:')
for v in FLOOR IMPORT FLOOR8 IMPORT8 PEAK XML_MB START EMPTY ATTACH ATTACH_CPU ATTACH_EMPTY_CPU EXPORT PARSE IF_ROW IFCASE_ROW IF_ALONE \
         IFCASE_ALONE MDS_GOTO MDS_RECNO MDS_POST MDS_SORTF MDS_SORTT MDS_BLOBS MDS_MEM ENTITY_LOAD ENTITY_SAVE BASE_LOAD BASE_SAVE \
         COPY COPY_SHELL COPY_X11 COPY_BUDGET EXPORT_GRID EXPORT_BASE; do
  [ -n "${!v}" ] || { echo "could not read the figure $v from the reports above" >&2; exit 1; }
done

awk -v floor="$FLOOR" -v import="$IMPORT" -v floor8="$FLOOR8" -v import8="$IMPORT8" -v peak="$PEAK" -v xml="$XML_MB" -v start="$START" \
    -v empty="$EMPTY" -v attach="$ATTACH" -v attach_cpu="$ATTACH_CPU" -v attach_empty_cpu="$ATTACH_EMPTY_CPU" \
    -v export="$EXPORT" \
    -v parse="$PARSE" -v if_row="$IF_ROW" -v ifcase_row="$IFCASE_ROW" -v if_alone="$IF_ALONE" \
    -v ifcase_alone="$IFCASE_ALONE" -v lines="$LINES" \
    -v mds_goto="$MDS_GOTO" -v mds_recno="$MDS_RECNO" -v mds_post="$MDS_POST" -v mds_sortf="$MDS_SORTF" \
    -v mds_sortt="$MDS_SORTT" -v mds_blobs="$MDS_BLOBS" -v mds_mem="$MDS_MEM" \
    -v entity_load="$ENTITY_LOAD" -v entity_save="$ENTITY_SAVE" -v base_load="$BASE_LOAD" -v base_save="$BASE_SAVE" \
    -v copy="$COPY" -v copy_shell="$COPY_SHELL" -v copy_x11="$COPY_X11" -v copy_budget="$COPY_BUDGET" \
    -v export_grid="$EXPORT_GRID" -v export_base="$EXPORT_BASE" \
    -v before="$LOAD_BEFORE" -v after="$LOAD_AFTER" 'BEGIN {
  peak_mb = peak * 1.048576  # the report gives MiB
  n = 0
  row(sprintf("import time (%d lines)", lines), sprintf("%.3f s vs floor %.3f s", import, floor), import / floor, 1.25)
  row("import time, --utf8", sprintf("%.3f s vs floor %.3f s", import8, floor8), import8 / floor8, 1.25)
  row("import peak memory", sprintf("%.0f MB vs XML %.0f MB", peak_mb, xml), peak_mb / xml, 1.2)
  row("module start (median)", sprintf("%.2f ms vs 10 ms (empty .so %.2f ms)", start, empty), start / 10, 1)
  row("attach+detach (one process)", sprintf("%.2f ms vs 10 ms", attach), attach / 10, 1)
  row("attach+detach vs empty .so", sprintf("processor %.2f ms vs %.3f ms", attach_cpu, attach_empty_cpu),
      attach_cpu / attach_empty_cpu, 20)
  row("export (10,000 rows)", sprintf("%.1f ms vs parse %.1f ms", export, parse), export / parse, 2)
  row("IF per row (prepared)", sprintf("%.0f ns vs condition %.0f ns", if_row, if_alone), if_row / if_alone, 2)
  row("IfCase per row (prepared)", sprintf("%.0f ns vs condition %.0f ns", ifcase_row, ifcase_alone),
      ifcase_row / ifcase_alone, 2)
  row("memory DS GotoBookmark", "vs SQLite rowid look-up", mds_goto, 5)
  row("memory DS RecNo", "vs SQLite rowid look-up", mds_recno, 5)
  row("memory DS Edit+Post", "vs SQLite update by rowid", mds_post, 5)
  row("memory DS sort by float", "vs SQLite ORDER BY", mds_sortf, 3)
  row("memory DS sort by text", "vs SQLite ORDER BY", mds_sortt, 3)
  row("memory DS scroll, 1 MB blobs", "vs the same records without blobs", mds_blobs, 2)
  row("memory DS memory per record", "vs SQLite in-memory table", mds_mem, 2)
  row("host entity load", sprintf("%.1f us vs Python sqlite3 %.1f us", entity_load / 1000, base_load / 1000),
      entity_load / base_load, 2)
  row("host saves, one transaction", sprintf("%.1f us vs Python sqlite3 %.1f us", entity_save / 1000,
      base_save / 1000), entity_save / base_save, 2)
  row("grid copy all, headless", sprintf("%.0f ms vs sqlite3 shell %.0f ms", copy, copy_shell), copy / copy_shell, 1)
  row("grid copy all, X11", sprintf("%.0f ms vs %.0f ms budget", copy_x11, copy_budget), copy_x11 / copy_budget, 1)
  row("grid export all", sprintf("%.0f ms vs libxlsxwriter %.0f ms", export_grid, export_base),
      export_grid / export_base, 2)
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
fi

if [[ " $PARTS " == *" sweep "* ]]; then
  echo
  echo "The controls and readers, per operation or item at a small and a large size:"
  "$PYTHON" scripts/bench-sweep.py "$BUILD_DIR"
fi
