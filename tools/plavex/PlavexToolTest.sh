#!/bin/bash
# Runs the host tool on the examples: identity, settings blob round trip,
# export of the sample order, import of the sample statement (plain and
# zipped, UTF-16 and UTF-8), and the failures a host sees.
#   PlavexToolTest.sh TOOL EXAMPLES_DIR
set -uo pipefail
TOOL=$1
EXAMPLES=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plavex-tool-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILED=0

fail() { echo "FAIL: $*" >&2; FAILED=1; }
# expect STATUS DESCRIPTION -- command...: runs the command, output in
# $WORK/out and $WORK/err, and checks its exit status.
expect() {
  local want=$1 what=$2
  shift 3
  "$@" > "$WORK/out" 2> "$WORK/err"
  local got=$?
  [ "$got" -eq "$want" ] || { fail "$what: exit $got, expected $want"; cat "$WORK/err" >&2; }
}
contains() { grep -qF -- "$2" "$1" || fail "$3: \"$2\" not in $(basename "$1"): $(head -c 400 "$1")"; }

# --- identity ---------------------------------------------------------------
expect 0 "info" -- "$TOOL" info
contains "$WORK/out" "name: VUB" info
contains "$WORK/out" "id: {BD8B4BD6-F03D-447B-822A-3565A490DBC2}" info
contains "$WORK/out" "bank: 36" info
contains "$WORK/out" "structure: 1" info
contains "$WORK/out" "who-is-who: 37004" info

# --- settings blob ----------------------------------------------------------
cat > "$WORK/settings.txt" <<'EOF'
# comment
ExportFileExt=CDF
ImportFileExt=csv
TrimZeros=A
SEPAStatementMode=0
RunAfterExport=/bin/true "%1"
Custom:integer=7
Ratio:float=0.5
EOF
expect 0 "settings write" -- "$TOOL" settings write "$WORK/settings.txt" "$WORK/settings.blob"
expect 0 "settings read" -- "$TOOL" settings read "$WORK/settings.blob"
cat > "$WORK/expected.txt" <<'EOF'
ExportFileExt=CDF
ImportFileExt=csv
TrimZeros=1
SEPAStatementMode=0
RunAfterExport=/bin/true "%1"
Custom:integer=7
Ratio:float=0.5
EOF
diff "$WORK/expected.txt" "$WORK/out" > /dev/null || fail "settings round trip: $(diff "$WORK/expected.txt" "$WORK/out")"
printf 'TrimZeros=perhaps\n' > "$WORK/bad.txt"
expect 2 "settings with a bad Boolean" -- "$TOOL" settings write "$WORK/bad.txt" "$WORK/bad.blob"
contains "$WORK/err" "line 1" "bad Boolean"
[ ! -e "$WORK/bad.blob" ] || fail "a refused settings text left a blob"
head -c 100 /dev/urandom > "$WORK/garbage.blob"
expect 2 "reading a garbage blob" -- "$TOOL" settings read "$WORK/garbage.blob"

# --- export -----------------------------------------------------------------
mkdir -p "$WORK/export"
expect 0 "export" -- "$TOOL" -s ExportFileExt=CDF export "$EXAMPLES/order.xml" "$WORK/export"
[ -s "$WORK/export/T05032024.CDF" ] || fail "export: no T05032024.CDF"
[ -s "$WORK/export/Z05032024.CDF" ] || fail "export: no Z05032024.CDF"
contains "$WORK/err" "Bol vytvorený súbor s platobnými príkazmi:" export
[ "$(grep -c 'Bol vytvorený' "$WORK/err")" -eq 2 ] || fail "export: expected two success messages"
[ "$(tr -cd '\n' < "$WORK/export/T05032024.CDF" | wc -c)" -eq 2 ] || fail "export: two domestic lines expected"
expect 0 "second export" -- "$TOOL" --settings "$WORK/settings.blob" --save-settings "$WORK/after.blob" \
  export "$EXAMPLES/order.xml" "$WORK/export"
[ -s "$WORK/export/T05032024_001.CDF" ] || fail "second export: no T05032024_001.CDF"
expect 0 "settings after the export" -- "$TOOL" settings read "$WORK/after.blob"
contains "$WORK/out" "SupportNonVisualExecution=11" "settings after the export"
contains "$WORK/out" "ErrorMessage_NV=Bol vytvorený" "settings after the export"

printf 'this is not XML' > "$WORK/broken.xml"
expect 1 "export of a broken order" -- "$TOOL" export "$WORK/broken.xml" "$WORK/export"
contains "$WORK/err" "Pri exporte platobného príkazu došlo k chybe:" "broken order"

# --- import -----------------------------------------------------------------
cp "$EXAMPLES/statement.csv" "$WORK/statement.csv"
expect 0 "import" -- "$TOOL" import "$WORK/statement.csv" "$WORK/statement.xml"
[ "$(head -c 2 "$WORK/statement.xml" | od -An -tx1 | tr -d ' ')" = "fffe" ] || fail "import: no UTF-16LE byte-order mark"
iconv -f UTF-16LE -t UTF-8 < "$WORK/statement.xml" | tail -c +4 > "$WORK/statement16.txt"
contains "$WORK/statement16.txt" '<?xml version="1.0" encoding="UTF-16LE"?><VELTO-KV-BankStatement>' import
[ "$(grep -o '<Row>' "$WORK/statement16.txt" | wc -l)" -eq 4 ] || fail "import: four rows expected"
contains "$WORK/statement16.txt" "<Amount>1250.5</Amount>" import
contains "$WORK/statement16.txt" "<Description>Platba, Kováč, doprava</Description>" import

expect 0 "import as UTF-8" -- "$TOOL" import "$WORK/statement.csv" "$WORK/statement8.xml" --utf8
contains "$WORK/statement8.xml" '<?xml version="1.0" encoding="UTF-8"?><VELTO-KV-BankStatement>' "UTF-8 import"
sed 's/encoding="UTF-16LE"/encoding="UTF-8"/' "$WORK/statement16.txt" | cmp -s - "$WORK/statement8.xml" ||
  fail "UTF-8 output differs from the UTF-16 output"

expect 0 "import to standard output" -- "$TOOL" import "$WORK/statement.csv" - --utf8
cmp -s "$WORK/out" "$WORK/statement8.xml" || fail "import to standard output differs"

mkdir -p "$WORK/zipped"
python3 - "$WORK/statement.csv" "$WORK/zipped/statement.zip" <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "vypis.csv")
EOF
expect 0 "zipped import" -- "$TOOL" -s ImportFileExt=csv import "$WORK/zipped/statement.zip" "$WORK/zipped.xml"
cmp -s "$WORK/zipped.xml" "$WORK/statement.xml" || fail "zipped import differs from the plain one"

: > "$WORK/empty.zip"
expect 1 "import of an empty archive" -- "$TOOL" import "$WORK/empty.zip" "$WORK/x.xml"
[ ! -e "$WORK/x.xml" ] || fail "a failed import left an output file"

expect 1 "import of a missing file" -- "$TOOL" import "$WORK/missing.csv" "$WORK/x.xml"
contains "$WORK/err" "neexistuje." "missing statement"

printf '01.03.24,19-1234567890/0200,only,three\r\n' > "$WORK/short.csv"
expect 1 "import of a short line" -- "$TOOL" import "$WORK/short.csv" "$WORK/x.xml"
contains "$WORK/err" "Pri spracovaní obsahu výpisu došlo k chybe:" "short line"

# --- the tool's own failures -------------------------------------------------
expect 2 "no command" -- "$TOOL"
expect 2 "unknown option" -- "$TOOL" --bogus info
expect 2 "missing module" -- "$TOOL" --module "$WORK/nothing.hbd" info
expect 2 "missing order file" -- "$TOOL" export "$WORK/nothing.xml" "$WORK/export"

exit $FAILED
