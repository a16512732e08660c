#!/bin/bash
# Runs the host tool on the examples as a newcomer would: help, identity,
# the settings it knows and the blob round trip, export of the sample order,
# import of the sample statement (plain, zipped, in folders, with byte-order
# marks, UTF-16 and UTF-8), the sample profile in the profiler's window,
# and the failures a host sees; given the build folder, also the module's
# interface installed and a C host compiled against it through pkg-config.
#   PlavexToolTest.sh TOOL EXAMPLES_DIR [BUILD_DIR CMAKE CC CXX SANITIZE]
set -uo pipefail
TOOL=$1
EXAMPLES=$2
BUILD=${3:-}
CMAKE=${4:-cmake}
CC=${5:-cc}
CXX=${6:-c++}
SANITIZE=${7:-}
# The tool runs without a display here: the display of the person who
# started the tests is never used.
unset DISPLAY
WORK=$(mktemp -d "${TMPDIR:-/tmp}/plavex-tool-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILED=0
# The sample order is due on 5 March 2024: the export counts 1 March 2024 as
# its day, so that no warning about a due date in the past comes with it.
export PLAVEX_EXPORT_TODAY=20240301

# The helper scripts below run on the system's interpreter, which
# scripts/setup.sh installs, where there is one: a python3 found first on the
# PATH may be a version manager's shim, which takes a second to start.
if [ -x /usr/bin/python3 ]; then PYTHON=/usr/bin/python3; else PYTHON=python3; fi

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
# The processor seconds (user and system) of the programs this script ran
# and waited for, from what the shell's `times` wrote into the file $1.
cpu_seconds_of_children() {
  awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d\n", t }' "$1"
}
quiet() { [ ! -s "$WORK/err" ] || fail "$1: standard error: $(head -c 400 "$WORK/err")"; }

# --- help -------------------------------------------------------------------
for h in --help -h; do
  expect 0 "$h" -- "$TOOL" "$h"
  contains "$WORK/out" "usage: plavex" "$h"
  contains "$WORK/out" "--zip" "$h"
  contains "$WORK/out" "settings list" "$h"
  quiet "$h"
done
expect 0 "help after a command" -- "$TOOL" import --help
contains "$WORK/out" "usage: plavex" "help after a command"

# --- identity ---------------------------------------------------------------
expect 0 "info" -- "$TOOL" info
contains "$WORK/out" "name: VUB" info
contains "$WORK/out" "id: {BD8B4BD6-F03D-447B-822A-3565A490DBC2}" info
contains "$WORK/out" "bank: 36" info
contains "$WORK/out" "structure: 1" info
contains "$WORK/out" "who-is-who: 37004" info

# --- the settings the driver knows -------------------------------------------
expect 0 "settings list" -- "$TOOL" settings list
for key in ErrorMessage_NV Result_State ExportPath ImportPath ExportFileExt ImportFileExt RunAfterExport \
    RunBeforeImport TrimZeros RecogniseOwnBankAccount UseBookDate ZtHBDStatementZipped ZtHBDStatementZipExt \
    SEPAStatementMode SupportEncoding ImportEncoding ExportEncoding DefaultImportFileName \
    StatementFileAfterProcess; do
  grep -q "^$key " "$WORK/out" || fail "settings list: no $key"
done
grep -q '^RecogniseOwnBankAccount  *boolean  *1 ' "$WORK/out" || fail "settings list: RecogniseOwnBankAccount"
grep -q '^ZtHBDStatementZipExt  *string  *ZIP ' "$WORK/out" || fail "settings list: ZtHBDStatementZipExt"
# What the settings dialog proposes beside what the driver reads.
grep -q '^TrimZeros  *boolean  *0  *1 ' "$WORK/out" || fail "settings list: TrimZeros proposed by the dialog"
grep -q '^ExportFileExt  *string  *""  *CDF ' "$WORK/out" || fail "settings list: ExportFileExt proposed by the dialog"
contains "$WORK/out" "Východiskové" "settings list"
cp "$WORK/out" "$WORK/list.txt"

# Values the driver cannot use are refused with the key's name.
for bad in ImportEncoding=9 ExportEncoding=-1 SEPAOrderEncoding=6 SEPAStatementMode=3 StatementFileAfterProcess=5 \
    TrimZeros=2 ImportEncoding=UTF8; do
  expect 2 "a value out of range ($bad)" -- "$TOOL" -s "$bad" info
  contains "$WORK/err" "(${bad%%=*})" "a value out of range ($bad)"
  printf '%s\n' "$bad" > "$WORK/range.txt"
  expect 2 "settings write of a value out of range ($bad)" -- "$TOOL" settings write "$WORK/range.txt" "$WORK/range.blob"
  contains "$WORK/err" "line 1" "settings write of a value out of range ($bad)"
done
contains "$WORK/err" "is no integer" "a value that is no number"
# A member of a setting that is no list is refused, in a text and with -s
# alike, naming the setting (it was taken for a list and broke the tool).
printf 'ImportPath=/srv/in\nImportPath/Member=1\n' > "$WORK/member.txt"
expect 2 "settings write of a member of no list" -- "$TOOL" settings write "$WORK/member.txt" "$WORK/member.blob"
contains "$WORK/err" "line 2: \"ImportPath\" is no list" "settings write of a member of no list"
[ ! -e "$WORK/member.blob" ] || fail "settings write of a member of no list wrote a blob"
expect 2 "-s with a member of no list" -- "$TOOL" -s ImportPath=/srv/in -s ImportPath/Member=1 info
contains "$WORK/err" "\"ImportPath\" is no list" "-s with a member of no list"
expect 2 "an encoding out of range" -- "$TOOL" -s ImportEncoding=9 info
contains "$WORK/err" "\"9\" is out of the range 0 to 5 (ImportEncoding)" "an encoding out of range"
expect 0 "the last encoding" -- "$TOOL" -s ImportEncoding=5 -s ExportEncoding=0 info

# A settings text with the mark of UTF-8 that some editors write first: the
# mark is no part of the first key. Text in another encoding (code page
# 1250, ISO 8859-2: "č" as one byte) is refused with its line, and so is
# such a value of -s: its letters would reach the driver replaced.
printf '\xef\xbb\xbfExportFileExt=CDF\nImportPath=/data/v\xc3\xbdpisy\n' > "$WORK/bom.txt"
expect 0 "settings write of a text with a byte-order mark" -- "$TOOL" --strict settings write "$WORK/bom.txt" "$WORK/bom.blob"
quiet "settings write of a text with a byte-order mark"
expect 0 "settings read of a text with a byte-order mark" -- "$TOOL" settings read "$WORK/bom.blob"
[ "$(cat "$WORK/out")" = "$(printf 'ExportFileExt=CDF\nImportPath=/data/v\xc3\xbdpisy')" ] ||
  fail "a text with a byte-order mark: $(od -c "$WORK/out" | head -3)"
while IFS='|' read -r what text line; do
  printf "$text" > "$WORK/latin2.txt"
  expect 2 "settings write of $what" -- "$TOOL" settings write "$WORK/latin2.txt" "$WORK/latin2.blob"
  contains "$WORK/err" "$WORK/latin2.txt, line $line: not UTF-8 text" "settings write of $what"
  [ ! -e "$WORK/latin2.blob" ] || fail "settings write of $what left a blob"
done <<'TEXTS'
a value in code page 1250|ExportFileExt=CDF\nImportPath=/data/\xe8\x61st\n|2
a comment in ISO 8859-2|# \xb9ek\nExportFileExt=CDF\n|1
a cut sequence|RunAfterExport=send \xc4\n|1
an overlong slash|ImportPath=/data\xc0\xaf..\n|1
a surrogate|ImportPath=/data/\xed\xa0\x80\n|1
UTF-16|\xff\xfeE\x00=\x00\n\x00|1
TEXTS
expect 2 "-s with a value in code page 1250" -- "$TOOL" -s "$(printf 'ImportPath=/data/\xe8')" info
contains "$WORK/err" "not UTF-8 text (byte 0xE8 at column 18)" "-s with a value in code page 1250"
# An encoding without SupportEncoding=1 is taken, but does nothing: said.
printf 'ImportEncoding=1\nExportEncoding=3\n' > "$WORK/unsupported.txt"
expect 0 "settings write of encodings without SupportEncoding" -- "$TOOL" settings write "$WORK/unsupported.txt" \
  "$WORK/unsupported.blob"
contains "$WORK/err" "warning: ImportEncoding=1 does nothing without SupportEncoding=1" "encodings without SupportEncoding"
contains "$WORK/err" "warning: ExportEncoding=3 does nothing without SupportEncoding=1" "encodings without SupportEncoding"
printf 'SupportEncoding=1\nImportEncoding=1\nExportEncoding=3\n' > "$WORK/supported.txt"
expect 0 "settings write of supported encodings" -- "$TOOL" settings write "$WORK/supported.txt" "$WORK/supported.blob"
quiet "settings write of supported encodings"
expect 0 "an unknown setting" -- "$TOOL" -s ExportFileExtension=CDF info
contains "$WORK/err" "warning: \"ExportFileExtension\" is no setting the driver knows" "unknown setting"
expect 2 "an unknown setting with --strict" -- "$TOOL" --strict -s ExportFileExtension=CDF info
contains "$WORK/err" "\"ExportFileExtension\" is no setting the driver knows" "unknown setting, strict"
expect 0 "a known setting in another case" -- "$TOOL" --strict -s exportfileext=CDF info
quiet "a known setting in another case"

# --- settings blob ----------------------------------------------------------
cat > "$WORK/settings.txt" <<'TEXT'
# comment
ExportFileExt=CDF
ImportFileExt=csv
TrimZeros=A
SEPAStatementMode=0
RunAfterExport=/bin/true "%1"
Custom:integer=7
Ratio:float=0.5
TEXT
expect 0 "settings write" -- "$TOOL" settings write "$WORK/settings.txt" "$WORK/settings.blob"
contains "$WORK/err" "\"Custom\" is no setting the driver knows" "settings write"
expect 0 "settings read" -- "$TOOL" settings read "$WORK/settings.blob"
cat > "$WORK/expected.txt" <<'TEXT'
ExportFileExt=CDF
ImportFileExt=csv
TrimZeros=1
SEPAStatementMode=0
RunAfterExport=/bin/true "%1"
Custom:integer=7
Ratio:float=0.5
TEXT
diff "$WORK/expected.txt" "$WORK/out" > /dev/null || fail "settings round trip: $(diff "$WORK/expected.txt" "$WORK/out")"
# Values with line breaks and backslashes: what `settings read` prints,
# `settings write` reads back into the same blob.
printf 'ErrorMessage_NV=first\\r\\nsecond\\nthird\\rend\nImportPath=C:\\\\Banka\\\\nove\\\\\nRunAfterExport=a\\tb \\\\n c\n' \
  > "$WORK/escapes.txt"
expect 0 "settings write with escapes" -- "$TOOL" settings write "$WORK/escapes.txt" "$WORK/escapes.blob"
expect 0 "settings read with escapes" -- "$TOOL" settings read "$WORK/escapes.blob"
cp "$WORK/out" "$WORK/escapes.read"
expect 0 "settings write of what was read" -- "$TOOL" settings write "$WORK/escapes.read" "$WORK/escapes2.blob"
cmp -s "$WORK/escapes.blob" "$WORK/escapes2.blob" || fail "settings read/write changed a value: $(cat "$WORK/escapes.read")"
contains "$WORK/escapes.read" 'ImportPath=C:\\Banka\\nove\\' "backslashes escaped"
contains "$WORK/escapes.read" 'ErrorMessage_NV=first\r\nsecond\nthird\rend' "line breaks escaped"
contains "$WORK/escapes.read" 'RunAfterExport=a\\tb \\n c' "a lone backslash kept"
# List settings (the dialog's and the file picker's state) and their
# members print as LIST= and LIST/MEMBER= lines that write back the same.
cat > "$WORK/lists.txt" <<'TEXT'
ExportFileExt=CDF
RollComboEdits=
FileSelDialogForm=
FileSelDialogForm/Width:integer=812
FileSelDialogForm/GridColumns=120;80
Custom:list=
Custom/Inner:list=
Custom/Inner/Flag:boolean=1
TEXT
expect 0 "settings write of lists" -- "$TOOL" settings write "$WORK/lists.txt" "$WORK/lists.blob"
expect 0 "settings read of lists" -- "$TOOL" settings read "$WORK/lists.blob"
diff "$WORK/lists.txt" "$WORK/out" > /dev/null || fail "lists round trip: $(diff "$WORK/lists.txt" "$WORK/out")"
expect 2 "a list with a value" -- "$TOOL" -s 'RollComboEdits=x' info
contains "$WORK/err" "a list takes no value" "a list with a value"
expect 2 "settings write, strict" -- "$TOOL" --strict settings write "$WORK/settings.txt" "$WORK/strict.blob"
[ ! -e "$WORK/strict.blob" ] || fail "a refused settings text left a blob"
printf 'TrimZeros=perhaps\n' > "$WORK/bad.txt"
expect 2 "settings with a bad Boolean" -- "$TOOL" settings write "$WORK/bad.txt" "$WORK/bad.blob"
contains "$WORK/err" "line 1" "bad Boolean"
[ ! -e "$WORK/bad.blob" ] || fail "a refused settings text left a blob"
# The same hundred bytes of garbage every run, so that a failure comes again.
"$PYTHON" -c 'import random, sys; r = random.Random(7); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(100)))' \
  > "$WORK/garbage.blob"
# Many keys: each costs the same (a text of 40,000 keys took 17 s while each
# key searched the ones before it); a key given again takes the last value
# and the last place.
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "Key%d:integer=%d\n", i, i; print "key5:integer=-5" }' \
  > "$WORK/many.txt"
# Counted in processor time, which a busy machine does not stretch as it
# does the clock on the wall (the sanitized tool on a loaded machine took
# 22 s of the wall for 4 s of processor time): the tool takes a few seconds
# of it at most, a search of the keys before each key minutes.
times > "$WORK/times"
START=$(cpu_seconds_of_children "$WORK/times")
expect 0 "settings write of 100,000 keys" -- timeout 120 "$TOOL" settings write "$WORK/many.txt" "$WORK/many.blob"
times > "$WORK/times"
SECONDS_TAKEN=$(( $(cpu_seconds_of_children "$WORK/times") - START ))
[ "$SECONDS_TAKEN" -le 20 ] || fail "settings write of 100,000 keys took $SECONDS_TAKEN s of processor time"
expect 0 "settings read of 100,000 keys" -- "$TOOL" settings read "$WORK/many.blob"
[ "$(wc -l < "$WORK/out")" -eq 100000 ] || fail "settings of 100,000 keys: $(wc -l < "$WORK/out") lines"
[ "$(head -n 1 "$WORK/out")" = "Key0:integer=0" ] || fail "settings of 100,000 keys: first $(head -n 1 "$WORK/out")"
[ "$(tail -n 1 "$WORK/out")" = "key5:integer=-5" ] || fail "settings of 100,000 keys: last $(tail -n 1 "$WORK/out")"
grep -q '^Key5:' "$WORK/out" && fail "settings of 100,000 keys: Key5 kept beside key5"
expect 2 "reading a garbage blob" -- "$TOOL" settings read "$WORK/garbage.blob"

# A settings blob that exists is replaced whole, and only a settings blob:
# through a link the file is replaced and the link kept; the file keeps its
# permissions; a write that fails on the way leaves the old blob as it was.
mkdir -p "$WORK/blobs"
printf 'ExportFileExt=OLD\n' > "$WORK/blobs/old.txt"
printf 'ExportFileExt=NEW\n' > "$WORK/blobs/new.txt"
"$TOOL" settings write "$WORK/blobs/old.txt" "$WORK/blobs/old.blob" 2> /dev/null || fail "settings write of a new blob"
for name in replaced linked; do cp "$WORK/blobs/old.blob" "$WORK/blobs/$name.blob"; done
chmod 600 "$WORK/blobs/replaced.blob"
ln -s "$WORK/blobs/linked.blob" "$WORK/blobs/link.blob"
: > "$WORK/blobs/empty.blob"
for target in replaced link empty; do
  expect 0 "settings write over a blob ($target)" -- "$TOOL" settings write "$WORK/blobs/new.txt" "$WORK/blobs/$target.blob"
  expect 0 "settings read of the replaced blob ($target)" -- "$TOOL" settings read "$WORK/blobs/$target.blob"
  [ "$(cat "$WORK/out")" = ExportFileExt=NEW ] || fail "settings write over a blob ($target): $(cat "$WORK/out")"
done
[ "$(stat -c %a "$WORK/blobs/replaced.blob")" = 600 ] || fail "a replaced blob lost its permissions"
[ -L "$WORK/blobs/link.blob" ] && cmp -s "$WORK/blobs/linked.blob" "$WORK/blobs/replaced.blob" ||
  fail "a blob written through a link: the link or its file was not kept"
printf 'a text, no settings\n' > "$WORK/blobs/text.blob"
mkdir -p "$WORK/blobs/folder.blob"
ln -s "$WORK/blobs/nowhere.blob" "$WORK/blobs/dangling.blob"
cp "$WORK/blobs/old.blob" "$WORK/blobs/kept.blob"
awk 'BEGIN { printf "Custom="; for (i = 0; i < 5000; i++) printf "x"; print "" }' > "$WORK/blobs/large.txt"
# STATUS|CASE|FILE THAT MUST STAY AS IT WAS|MESSAGE|COMMAND (run by bash)
while IFS='|' read -r want what kept message command; do
  cp "$kept" "$WORK/blobs/before"
  expect "$want" "a blob not replaced ($what)" -- bash -c "$command"
  contains "$WORK/err" "$message" "a blob not replaced ($what)"
  cmp -s "$kept" "$WORK/blobs/before" || fail "a blob not replaced ($what): $kept was changed"
done <<EOF
2|a file of no settings|$WORK/blobs/text.blob|the settings blob $WORK/blobs/text.blob exists and holds no settings|"$TOOL" settings write "$WORK/blobs/new.txt" "$WORK/blobs/text.blob"
2|the settings text itself|$WORK/blobs/new.txt|exists and holds no settings|"$TOOL" settings write "$WORK/blobs/new.txt" "$WORK/blobs/new.txt"
2|a folder|$WORK/blobs/old.blob|the settings blob $WORK/blobs/folder.blob exists and is no file|"$TOOL" settings write "$WORK/blobs/new.txt" "$WORK/blobs/folder.blob"
2|a link to nothing|$WORK/blobs/old.blob|the settings blob $WORK/blobs/dangling.blob exists and is no file|"$TOOL" settings write "$WORK/blobs/new.txt" "$WORK/blobs/dangling.blob"
2|a text that fails|$WORK/blobs/kept.blob|line 1|"$TOOL" settings write "$WORK/bad.txt" "$WORK/blobs/kept.blob"
2|a write cut by the file size limit|$WORK/blobs/kept.blob|cannot write $WORK/blobs/kept.blob|ulimit -f 1; trap '' XFSZ; exec "$TOOL" settings write "$WORK/blobs/large.txt" "$WORK/blobs/kept.blob"
EOF
[ ! -e "$WORK/blobs/nowhere.blob" ] || fail "a blob was written through a link to nothing"
[ "$(ls -A "$WORK/blobs" | grep -c '^\.')" -eq 0 ] || fail "temporary files left: $(ls -A "$WORK/blobs")"
# A blob replaced keeps its owner where the tool may give it (as root); a
# read-only blob is refused and kept, as the framework refuses it (as root,
# the tool runs as nobody for that case, where it can).
mkdir -p "$WORK/owned"
chmod 777 "$WORK/owned"
chmod o+x "$WORK"
cp "$WORK/blobs/new.txt" "$WORK/owned/new.txt"
chmod 644 "$WORK/owned/new.txt"
AS_OTHER=()
if [ "$(id -u)" -eq 0 ]; then
  cp "$WORK/blobs/old.blob" "$WORK/owned/theirs.blob"
  chown 65534:65534 "$WORK/owned/theirs.blob"
  expect 0 "settings write over another user's blob" -- "$TOOL" settings write "$WORK/owned/new.txt" "$WORK/owned/theirs.blob"
  [ "$(stat -c %u:%g "$WORK/owned/theirs.blob")" = 65534:65534 ] ||
    fail "a replaced blob lost its owner: $(stat -c %u:%g "$WORK/owned/theirs.blob")"
  command -v setpriv > /dev/null && AS_OTHER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#AS_OTHER[@]} -gt 0 ]; then
  cp "$WORK/blobs/old.blob" "$WORK/owned/ro.blob"
  chmod 444 "$WORK/owned/ro.blob"
  [ ${#AS_OTHER[@]} -eq 0 ] || chown 65534:65534 "$WORK/owned/ro.blob"
  expect 2 "settings write over a read-only blob" -- "${AS_OTHER[@]}" "$TOOL" settings write "$WORK/owned/new.txt" \
    "$WORK/owned/ro.blob"
  contains "$WORK/err" "cannot write $WORK/owned/ro.blob: Permission denied" "settings write over a read-only blob"
  cmp -s "$WORK/owned/ro.blob" "$WORK/blobs/old.blob" || fail "a read-only blob was replaced"
  [ "$(ls -A "$WORK/owned" | grep -c '^\.')" -eq 0 ] || fail "temporary files left: $(ls -A "$WORK/owned")"
fi

# --- the settings dialog, answered by a script -------------------------------
# "Východiskové" and OK store what `settings list` says the dialog proposes,
# and what the dialog saved reads as text and writes back into the same blob.
printf 'click btnDefault\nclick btnOK\n' > "$WORK/defaults.script"
expect 0 "edit: Východiskové, then OK" -- "$TOOL" -s ExportFileExt=TXT -s TrimZeros=0 -s ImportPath=/x \
  --save-settings "$WORK/dialog.blob" edit --script "$WORK/defaults.script"
expect 0 "settings read of what the dialog saved" -- "$TOOL" settings read "$WORK/dialog.blob"
cp "$WORK/out" "$WORK/dialog.txt"
contains "$WORK/dialog.txt" "RollComboEdits=" "settings read of what the dialog saved"
# The columns of `settings list`: KEY (29), TYPE (8), DEFAULT (14), DIALOG (7).
awk 'NR > 1 && substr($0, 31, 8) ~ /^(string|integer|boolean|any|list) *$/ {
       key = substr($0, 1, 29); dialog = substr($0, 55, 7); gsub(/ /, "", key); gsub(/ /, "", dialog)
       if (dialog == "-") next; if (dialog == "\"\"") dialog = ""; print key "=" dialog }' \
  "$WORK/list.txt" > "$WORK/proposed.txt"
[ "$(wc -l < "$WORK/proposed.txt")" -ge 10 ] || fail "settings list names too few proposals: $(cat "$WORK/proposed.txt")"
while IFS= read -r line; do
  grep -qxF -- "$line" "$WORK/dialog.txt" ||
    fail "the dialog does not propose what settings list says: $line; it saved: $(tr '\n' ' ' < "$WORK/dialog.txt")"
done < "$WORK/proposed.txt"
expect 0 "settings write of what the dialog saved" -- "$TOOL" settings write "$WORK/dialog.txt" "$WORK/dialog2.blob"
# OK with nothing changed changes nothing the driver does: the encodings
# the dialog does not show, and the settings it has no control for, stay.
printf 'click btnOK\n' > "$WORK/ok.script"
printf 'SupportEncoding=1\nImportEncoding=1\nCommandTimeLimit=30\nZtHBDStatementZipped=1\nExportFileExt=TXT\n' \
  > "$WORK/kept.txt"
"$TOOL" settings write "$WORK/kept.txt" "$WORK/kept.blob" 2> /dev/null
expect 0 "edit: OK with nothing changed" -- "$TOOL" --settings "$WORK/kept.blob" --save-settings "$WORK/kept.blob" \
  edit --script "$WORK/ok.script"
expect 0 "settings read after OK with nothing changed" -- "$TOOL" settings read "$WORK/kept.blob"
for line in SupportEncoding=1 ImportEncoding=1 CommandTimeLimit=30 ZtHBDStatementZipped=1 ExportFileExt=TXT; do
  grep -qxF "$line" "$WORK/out" || fail "edit: OK with nothing changed lost $line: $(tr '\n' ' ' < "$WORK/out")"
done
cmp -s "$WORK/dialog.blob" "$WORK/dialog2.blob" || fail "the dialog's settings do not write back into the same blob"

# --- export -----------------------------------------------------------------
mkdir -p "$WORK/export"
expect 0 "settings of the examples" -- "$TOOL" settings write "$EXAMPLES/settings.txt" "$WORK/examples.blob"
quiet "settings of the examples"
expect 0 "export" -- "$TOOL" --settings "$WORK/examples.blob" export "$EXAMPLES/order.xml" "$WORK/export"
[ -s "$WORK/export/T05032024.CDF" ] || fail "export: no T05032024.CDF"
[ -s "$WORK/export/Z05032024.CDF" ] || fail "export: no Z05032024.CDF"
# The module's success messages go to standard output.
contains "$WORK/out" "Bol vytvorený súbor s platobnými príkazmi:" export
[ "$(grep -c 'Bol vytvorený' "$WORK/out")" -eq 2 ] || fail "export: expected two success messages"
quiet export
[ "$(tr -cd '\n' < "$WORK/export/T05032024.CDF" | wc -c)" -eq 2 ] || fail "export: two domestic lines expected"
expect 0 "second export" -- "$TOOL" --settings "$WORK/settings.blob" --save-settings "$WORK/after.blob" \
  export "$EXAMPLES/order.xml" "$WORK/export"
[ -s "$WORK/export/T05032024_001.CDF" ] || fail "second export: no T05032024_001.CDF"
expect 0 "settings after the export" -- "$TOOL" settings read "$WORK/after.blob"
contains "$WORK/out" "SupportNonVisualExecution=11" "settings after the export"
contains "$WORK/out" "ErrorMessage_NV=Bol vytvorený" "settings after the export"
# The blob handed in is the one kept: replaced by the run's settings.
cp "$WORK/examples.blob" "$WORK/kept.blob"
rm -rf "$WORK/again" && mkdir -p "$WORK/again"
expect 0 "export keeping its settings in the blob handed in" -- "$TOOL" --settings "$WORK/kept.blob" \
  --save-settings "$WORK/kept.blob" export "$EXAMPLES/order.xml" "$WORK/again"
expect 0 "settings read of the blob kept" -- "$TOOL" settings read "$WORK/kept.blob"
contains "$WORK/out" "ErrorMessage_NV=Bol vytvorený" "export keeping its settings in the blob handed in"
# A file that holds no settings is refused before the module runs.
cp "$EXAMPLES/order.xml" "$WORK/again/order.xml"
expect 2 "export saving its settings over the order" -- "$TOOL" --save-settings "$WORK/again/order.xml" \
  export "$WORK/again/order.xml" "$WORK/again"
contains "$WORK/err" "the settings blob $WORK/again/order.xml exists and holds no settings" "settings over the order"
cmp -s "$EXAMPLES/order.xml" "$WORK/again/order.xml" || fail "export saving its settings over the order: replaced"
[ "$(ls "$WORK/again" | grep -c CDF)" -eq 2 ] || fail "a refused settings blob cost an export: $(ls "$WORK/again")"

# Without a folder the export goes where the settings' ExportPath says,
# else into the current folder; a folder named on the command line wins.
rm -rf "$WORK/here" "$WORK/setpath" "$WORK/named" && mkdir -p "$WORK/here" "$WORK/setpath" "$WORK/named"
inhere() { expect "$1" "$2" -- bash -c 'cd "$1" && shift && exec "$@"' sh "$WORK/here" "${@:4}"; }
inhere 0 "export into ExportPath" -- "$TOOL" --settings "$WORK/examples.blob" -s "ExportPath=$WORK/setpath" \
  export "$EXAMPLES/order.xml"
[ "$(ls -A "$WORK/setpath" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] || fail "export into ExportPath: $(ls -A "$WORK/setpath")"
[ -z "$(ls -A "$WORK/here")" ] || fail "export into ExportPath wrote here: $(ls -A "$WORK/here")"
inhere 0 "export into a folder named over ExportPath" -- "$TOOL" --settings "$WORK/examples.blob" \
  -s "ExportPath=$WORK/setpath" export "$EXAMPLES/order.xml" "$WORK/named"
[ "$(ls -A "$WORK/named" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] || fail "a folder named: $(ls -A "$WORK/named")"
[ "$(ls -A "$WORK/setpath" | wc -l)" -eq 2 ] || fail "a folder named: ExportPath written: $(ls -A "$WORK/setpath")"
inhere 2 "export into an ExportPath that is not there" -- "$TOOL" -s "ExportPath=$WORK/nothing" export "$EXAMPLES/order.xml"
contains "$WORK/err" "the export folder $WORK/nothing cannot be used" "export into an ExportPath that is not there"
inhere 0 "export here" -- "$TOOL" --settings "$WORK/examples.blob" export "$EXAMPLES/order.xml"
[ "$(ls -A "$WORK/here" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] || fail "export here: $(ls -A "$WORK/here")"

# A folder whose name is no UTF-8 (code page 1250's "ý") keeps its bytes:
# settings text names such a byte "\xFD", `settings read` prints the blob's
# value so again, the blob written back is the same, and the export goes
# into that very folder.
ODD="$WORK/$(printf 'v\xfdpisy')"
rm -rf "$ODD" && mkdir -p "$ODD"
printf 'ExportFileExt=CDF\nExportPath=%s/v\\xFDpisy\n' "$WORK" > "$WORK/odd.txt"
expect 0 "settings write of a folder's byte" -- "$TOOL" settings write "$WORK/odd.txt" "$WORK/odd.blob"
expect 0 "settings read of a folder's byte" -- "$TOOL" settings read "$WORK/odd.blob"
cmp -s "$WORK/odd.txt" "$WORK/out" || fail "settings read of a folder's byte: $(cat "$WORK/out")"
cp "$WORK/out" "$WORK/odd.read"
expect 0 "settings write of what was read" -- "$TOOL" settings write "$WORK/odd.read" "$WORK/odd2.blob"
cmp -s "$WORK/odd.blob" "$WORK/odd2.blob" || fail "settings read/write changed a folder's byte"
inhere 0 "export into a folder whose name is no UTF-8" -- "$TOOL" --settings "$WORK/odd.blob" export "$EXAMPLES/order.xml"
[ "$(ls -A "$ODD" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] || fail "export into $ODD: $(ls -A "$WORK")"
# A backslash and x before other text stay as they are, and so does an
# escaped backslash before xE9.
printf 'ImportPath=C:\\\\xE9\\x41\\x7F\\xZ9\\x\n' > "$WORK/notbytes.txt"
expect 0 "settings write of backslashes and x" -- "$TOOL" settings write "$WORK/notbytes.txt" "$WORK/notbytes.blob"
expect 0 "settings read of backslashes and x" -- "$TOOL" settings read "$WORK/notbytes.blob"
contains "$WORK/out" 'ImportPath=C:\\xE9\\x41\\x7F\\xZ9\\x' "backslashes before x"

# Payments the bank would misread: the sample order with one value changed
# is refused with the reason, exit 1, and nothing is written.
# spoil N OLD NEW: the sample order with the N-th OLD (from 1) made NEW.
spoil() {
  "$PYTHON" - "$EXAMPLES/order.xml" "$@" <<'PY'
import sys
text, n, old, new = open(sys.argv[1], encoding="utf-8").read(), int(sys.argv[2]), sys.argv[3], sys.argv[4]
at = -1
for _ in range(n):
    at = text.find(old, at + 1)
    if at < 0: sys.exit("spoil: no %d. %r" % (n, old))
sys.stdout.write(text[:at] + new + text[at + len(old):])
PY
}
refused() {  # refused WHAT REASON N OLD NEW
  local what=$1 reason=$2
  shift 2
  rm -rf "$WORK/refused"
  mkdir -p "$WORK/refused"
  spoil "$@" > "$WORK/spoiled.xml" || { fail "$what: the order could not be spoiled"; return; }
  expect 1 "refused: $what" -- "$TOOL" --settings "$WORK/examples.blob" export "$WORK/spoiled.xml" "$WORK/refused"
  contains "$WORK/err" "Platobný príkaz nie je možné exportovať, nebol zapísaný žiadny súbor:" "refused: $what"
  contains "$WORK/err" "$reason" "refused: $what"
  [ -z "$(ls -A "$WORK/refused")" ] || fail "refused: $what: files were written: $(ls "$WORK/refused")"
}
refused "no due date" "Platobný príkaz nemá dátum splatnosti (DueDate)." 1 "<DueDate>20240305</DueDate>" ""
refused "empty due date" "Platobný príkaz nemá dátum splatnosti (DueDate)." 1 "20240305</DueDate>" "</DueDate>"
refused "own account fails the check" 'Vlastný účet "19-1234567890/0200" (BankAccount) má číslo, ktoré nevyhovuje' \
  1 19-1234567899/0200 19-1234567890/0200
refused "IBAN with wrong check digits" \
  'Účet príjemcu "SK0012000000198742637541" (TargetBankAccount) na riadku 0 platobného príkazu nie je platný IBAN' \
  1 2000145399/0200 SK0012000000198742637541
refused "no account" 'Účet príjemcu "hello" (TargetBankAccount) na riadku 0 platobného príkazu nie je číslo účtu' \
  1 2000145399/0200 hello
refused "missing account" "Na riadku 1 platobného príkazu chýba účet príjemcu (TargetBankAccount)." \
  1 "<TargetBankAccount>000035-0001234562/1100</TargetBankAccount>" ""
refused "account fails the check" '"2000145398/0200" (TargetBankAccount) na riadku 0 platobného príkazu má číslo' \
  1 2000145399/0200 2000145398/0200
refused "prefix fails the check" '"000036-0001234562/1100" (TargetBankAccount) na riadku 1 platobného príkazu má predčíslie' \
  1 000035-0001234562 000036-0001234562
refused "three-digit bank code" '"2000145399/200" (TargetBankAccount) na riadku 0 platobného príkazu nemá kód banky' \
  1 2000145399/0200 2000145399/200
refused "foreign IBAN with wrong check digits" '"AT611904300234573299" (TargetBankAccount) na riadku 2' \
  1 AT611904300234573201 AT611904300234573299
refused "negative amount" 'Suma "-5" (Amount) na riadku 0 platobného príkazu nie je väčšia ako nula.' \
  1 "<Amount>1250.5</Amount>" "<Amount>-5</Amount>"
refused "zero amount" 'Suma "0" (Amount) na riadku 1 platobného príkazu nie je väčšia ako nula.' \
  1 "<Amount>89</Amount>" "<Amount>0</Amount>"
refused "missing amount" 'Suma "0" (Amount) na riadku 2 platobného príkazu nie je väčšia ako nula.' \
  1 "<Amount>3400</Amount>" ""
refused "three decimals" 'Suma "12.345" (Amount) na riadku 1 platobného príkazu má viac ako dve desatinné miesta.' \
  1 "<Amount>89</Amount>" "<Amount>12.345</Amount>"
refused "long variable symbol" 'Variabilný symbol "20240001170" (VarSymbol) na riadku 0' \
  1 "<VarSymbol>2024000117<" "<VarSymbol>20240001170<"
refused "long constant symbol" 'Konštantný symbol "03080" (ConstSymbolCode) na riadku 0' 1 ">0308<" ">03080<"
refused "letters in a symbol" 'Špecifický symbol "7a" (SpecSymbol) na riadku 1' 1 "<SpecSymbol>7<" "<SpecSymbol>7a<"
refused "foreign constant symbol" 'Konštantný symbol "12345" (ConstSymbolCode) na riadku 2' \
  1 "<ConstSymbolCode>8<" "<ConstSymbolCode>12345<"
refused "two-letter currency" 'Mena "EU" (CurrencyCode) na riadku 2 platobného príkazu nie je kód z troch veľkých písmen.' \
  4 "<CurrencyCode>EUR<" "<CurrencyCode>EU<"
refused "small letters" 'Mena "eur" (CurrencyCode) na riadku 0' 2 "<CurrencyCode>EUR<" "<CurrencyCode>eur<"

# A text longer than the bank's field: exported, cut, with one warning.
spoil 1 "<Description>Preprava<" "<Description>Preprava reziva a náradia z Popradu do Levoče<" > "$WORK/long.xml"
rm -rf "$WORK/long" && mkdir -p "$WORK/long"
expect 0 "export of a long description" -- "$TOOL" --settings "$WORK/examples.blob" export "$WORK/long.xml" "$WORK/long"
contains "$WORK/out" "Upozornenie: texty platobného príkazu boli skrátené na šírku polí banky" "long description"
contains "$WORK/out" "riadok 1 (Description)." "long description"
[ -s "$WORK/long/T05032024.CDF" ] || fail "long description: no T05032024.CDF"

# A command after the export that fails is a warning; the export stands.
for command in false /nonexistent/cmd; do
  rm -rf "$WORK/cmd" && mkdir -p "$WORK/cmd"
  expect 0 "a failing RunAfterExport ($command)" -- "$TOOL" --settings "$WORK/examples.blob" -s "RunAfterExport=$command %1" \
    export "$EXAMPLES/order.xml" "$WORK/cmd"
  [ "$(grep -c "^Upozornenie (RunAfterExport): Príkaz \"$command $WORK/cmd/" "$WORK/out")" -eq 2 ] ||
    fail "a failing RunAfterExport ($command): two warnings expected: $(cat "$WORK/out")"
done
contains "$WORK/out" "nie je možné spustiť: " "a RunAfterExport that cannot start"

# Each word of the command is one argument in its place, an empty one too:
# without an extension, %5 is empty and the path stays the second.
printf '#!/bin/sh\nprintf "%%s\\n" "$#" >> "$0.args"\nfor a; do printf "[%%s]\\n" "$a" >> "$0.args"; done\n' \
  > "$WORK/args.sh"
chmod +x "$WORK/args.sh"
rm -rf "$WORK/cmd" "$WORK/args.sh.args" && mkdir -p "$WORK/cmd"
expect 0 "a RunAfterExport of an empty placeholder" -- "$TOOL" -s "RunAfterExport=$WORK/args.sh %5 %1 \"\"" \
  export "$EXAMPLES/order.xml" "$WORK/cmd"
[ "$(cat "$WORK/args.sh.args")" = "$(printf '3\n[]\n[%s]\n[]\n3\n[]\n[%s]\n[]' "$WORK/cmd/T05032024." \
  "$WORK/cmd/Z05032024.")" ] || fail "an empty placeholder: arguments $(cat "$WORK/args.sh.args")"

# The export folder is checked by the tool before the module runs.
expect 2 "export into a missing folder" -- "$TOOL" export "$EXAMPLES/order.xml" "$WORK/nothing"
contains "$WORK/err" "the export folder $WORK/nothing cannot be used: No such file or directory" "missing folder"
[ "$(wc -l < "$WORK/err")" -eq 1 ] || fail "export into a missing folder: more than one message: $(cat "$WORK/err")"
expect 2 "export into a file" -- "$TOOL" export "$EXAMPLES/order.xml" "$EXAMPLES/order.xml"
contains "$WORK/err" "is no folder" "export into a file"

printf 'this is not XML' > "$WORK/broken.xml"
expect 1 "export of a broken order" -- "$TOOL" export "$WORK/broken.xml" "$WORK/export"
contains "$WORK/err" "Pri exporte platobného príkazu došlo k chybe:" "broken order"

printf '<Order><DueDate>20240305</DueDate><Rows/></Order>' > "$WORK/norows.xml"
expect 1 "export of an order without rows" -- "$TOOL" export "$WORK/norows.xml" "$WORK/export"
contains "$WORK/err" "no rows" "order without rows"
printf '<Invoice><Total>5</Total></Invoice>' > "$WORK/invoice.xml"
expect 1 "export of something else" -- "$TOOL" export "$WORK/invoice.xml" "$WORK/export"
contains "$WORK/err" "<Invoice> has no \"Rows\" element" "not an order"
printf '<Order><DueDate>20240305</DueDate><Rows><Row><Amount>1 234.50</Amount></Row></Rows></Order>' \
  > "$WORK/amount.xml"
expect 1 "export of an unreadable amount" -- "$TOOL" export "$WORK/amount.xml" "$WORK/export"
contains "$WORK/err" "Suma \"1 234.50\" na riadku 0 platobného príkazu nie je číslo." "unreadable amount"
expect 2 "a folder as the order" -- "$TOOL" export "$WORK/export" "$WORK/export"
contains "$WORK/err" "is a folder, not a file" "folder as the order"

# --- an export is written whole or not at all --------------------------------
# 3,500 times the sample's rows: a domestic file of 707,000 bytes and a
# foreign one of 822,500.
"$PYTHON" - "$EXAMPLES/order.xml" > "$WORK/big.xml" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
start, end = text.index("<Rows>") + len("<Rows>"), text.index("</Rows>")
sys.stdout.write(text[:start] + text[start:end] * 3500 + text[end:])
PY
# The tool where files cannot be made without a name (no /proc to name them
# through: a namespace of the test's own, where it may make one); without
# /proc the tool cannot find the module beside itself, so it is named.
# NOPROC is empty where no such namespace can be made.
printf '#!/bin/sh\nexec unshare -rm sh -c '"'"'mount -t tmpfs none /proc && exec "$0" "$@"'"'"' %s --module %s "$@"\n' \
  "$TOOL" "$(dirname "$TOOL")/Plavex.hbd" > "$WORK/noproc.sh"
chmod +x "$WORK/noproc.sh"
NOPROC=""
if [ -f "$(dirname "$TOOL")/Plavex.hbd" ] && "$WORK/noproc.sh" info > /dev/null 2>&1; then NOPROC="$WORK/noproc.sh"; fi

# The disk fills while the foreign file is written (a file size limit of
# 768 KiB in the tool's process): neither file is left, the message names
# the one that did not fit; with room again the same order takes the first
# names.
rm -rf "$WORK/full" && mkdir -p "$WORK/full"
expect 1 "export into a full disk" -- bash -c 'ulimit -f 768; trap "" XFSZ; exec "$@"' sh \
  "$TOOL" --settings "$WORK/examples.blob" export "$WORK/big.xml" "$WORK/full"
contains "$WORK/err" "$WORK/full/Z05032024.CDF: File too large" "export into a full disk"
contains "$WORK/err" "Nebol zapísaný žiadny súbor platobného príkazu." "export into a full disk"
[ -z "$(ls -A "$WORK/full")" ] || fail "export into a full disk left files: $(ls -A "$WORK/full")"
expect 0 "the same export with room again" -- "$TOOL" --settings "$WORK/examples.blob" export "$WORK/big.xml" "$WORK/full"
[ "$(ls -A "$WORK/full" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] ||
  fail "the same export with room again: $(ls -A "$WORK/full")"
# The same with hidden private files: they go as well.
if [ -n "$NOPROC" ]; then
  rm -rf "$WORK/full" && mkdir -p "$WORK/full"
  expect 1 "export into a full disk (hidden private files)" -- bash -c 'ulimit -f 768; trap "" XFSZ; exec "$@"' sh \
    "$NOPROC" --settings "$WORK/examples.blob" export "$WORK/big.xml" "$WORK/full"
  [ -z "$(ls -A "$WORK/full")" ] || fail "export into a full disk (hidden private files) left $(ls -A "$WORK/full")"
  expect 0 "export with hidden private files" -- "$NOPROC" --settings "$WORK/examples.blob" export "$EXAMPLES/order.xml" \
    "$WORK/full"
  [ "$(ls -A "$WORK/full" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] ||
    fail "export with hidden private files: $(ls -A "$WORK/full")"
fi
# The same on a disk of 1 MiB, where this test may mount one (a tmpfs in a
# namespace of its own).
mkdir -p "$WORK/tmpfs"
if unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$1"' sh "$WORK/tmpfs" 2> /dev/null; then
  expect 0 "export into a 1 MiB disk" -- unshare -rm sh -c '
    mount -t tmpfs -o size=1m tmpfs "$1" || exit 9
    "$2" --settings "$3" export "$4" "$1" > "$5.out" 2> "$5.err"
    echo $? > "$5.status"
    ls -A "$1" > "$5.before"
    mount -o remount,size=4m "$1" || exit 9
    "$2" --settings "$3" export "$4" "$1" > /dev/null 2>&1 || exit 8
    ls -A "$1" > "$5.after"' sh "$WORK/tmpfs" "$TOOL" "$WORK/examples.blob" "$WORK/big.xml" "$WORK/disk"
  [ "$(cat "$WORK/disk.status")" = 1 ] || fail "export into a 1 MiB disk: exit $(cat "$WORK/disk.status")"
  contains "$WORK/disk.err" "Z05032024.CDF: No space left on device" "export into a 1 MiB disk"
  [ ! -s "$WORK/disk.before" ] || fail "export into a 1 MiB disk left files: $(cat "$WORK/disk.before")"
  [ "$(tr '\n' ' ' < "$WORK/disk.after")" = "T05032024.CDF Z05032024.CDF " ] ||
    fail "export into a 1 MiB disk with room again: $(cat "$WORK/disk.after")"
fi
# Ctrl+C while the export runs (a command after the files sends it to the
# tool): the export is finished first, both files stand, and the tool says
# so, names them and ends with 3 (the files stand: no export again); the
# command of the second file is not started.
printf '#!/bin/sh\necho "$1" >> "%s"\nkill -INT $PPID\n' "$WORK/intr.ran" > "$WORK/interrupt.sh"
chmod +x "$WORK/interrupt.sh"
rm -rf "$WORK/intr" "$WORK/intr.ran" && mkdir -p "$WORK/intr"
expect 3 "Ctrl+C while exporting" -- "$TOOL" --settings "$WORK/examples.blob" -s "RunAfterExport=$WORK/interrupt.sh %1" \
  export "$EXAMPLES/order.xml" "$WORK/intr"
contains "$WORK/err" "plavex: interrupted (Interrupt) while the export ran; it was finished first: its files stand: $WORK/intr/T05032024.CDF, $WORK/intr/Z05032024.CDF; do not run the export again" "Ctrl+C while exporting"
contains "$WORK/out" "Upozornenie (RunAfterExport): príkaz pre súbor $WORK/intr/Z05032024.CDF nebol spustený, lebo beh bol prerušený." "Ctrl+C while exporting"
[ "$(cat "$WORK/intr.ran")" = "$WORK/intr/T05032024.CDF" ] || fail "Ctrl+C while exporting: commands run: $(cat "$WORK/intr.ran")"
[ "$(ls -A "$WORK/intr" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] ||
  fail "Ctrl+C while exporting: $(ls -A "$WORK/intr")"
cmp -s "$WORK/intr/Z05032024.CDF" "$WORK/export/Z05032024.CDF" || fail "Ctrl+C while exporting: the foreign file differs"
# A command after the export that does not end: an interrupt, a
# termination or a hang-up ends the wait for it (the command is asked to
# end, and killed a second later when it does not), the tool names the
# files that stand and ends with 3; a command before an import likewise,
# and the import ends at once, leaving nothing. CommandTimeLimit ends a
# command that runs too long: a warning, the export stands.
printf '#!/bin/sh\necho $$ >> "$(dirname "$0")/pids"\nexec sleep 1000\n' > "$WORK/hang.sh"
printf '#!/bin/sh\ntrap "" TERM\necho $$ >> "$(dirname "$0")/pids"\nexec sleep 1000\n' > "$WORK/stubborn.sh"
chmod +x "$WORK/hang.sh" "$WORK/stubborn.sh"
# hung SIGNAL COMMAND WHAT ARGS...: the tool run with ARGS, sent SIGNAL once
# COMMAND runs; its exit status ("signal N" when a signal ended it) in
# $WORK/hung.status, its output in $WORK/out and $WORK/err.
hung() {
  local signal=$1 command=$2
  shift 2
  rm -f "$WORK/pids"
  "$PYTHON" - "$signal" "$WORK/pids" "$WORK/out" "$WORK/err" "$@" > "$WORK/hung.status" <<'PY'
import os, signal, subprocess, sys, time
sig, pids, out, err, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
def defaults():  # a test run in the background ignores SIGINT: the tool must not
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(s, signal.SIG_DFL)
p = subprocess.Popen(args, stdout=open(out, "wb"), stderr=open(err, "wb"), preexec_fn=defaults)
end = time.monotonic() + 60
while p.poll() is None and time.monotonic() < end and not (os.path.exists(pids) and open(pids).read().strip()):
    time.sleep(0.01)
os.kill(p.pid, getattr(signal, sig))
try:
    status = p.wait(timeout=30)
except subprocess.TimeoutExpired:
    p.kill()
    status = "hung"
print("signal %d" % -status if isinstance(status, int) and status < 0 else status)
PY
  # The commands started are gone.
  local pid
  for pid in $(cat "$WORK/pids" 2>/dev/null); do
    ! kill -0 "$pid" 2>/dev/null || { fail "$command: command $pid still runs"; kill -9 "$pid"; }
  done
}
for run in "SIGINT hang" "SIGTERM hang" "SIGHUP hang" "SIGTERM stubborn"; do
  read -r signal command <<< "$run"
  rm -rf "$WORK/hung" && mkdir -p "$WORK/hung"
  hung "$signal" "$command" "$TOOL" --settings "$WORK/examples.blob" -s "RunAfterExport=$WORK/$command.sh %1" \
    export "$EXAMPLES/order.xml" "$WORK/hung"
  [ "$(cat "$WORK/hung.status")" = 3 ] || fail "$run after an export: exit $(cat "$WORK/hung.status")"
  contains "$WORK/err" "its files stand: $WORK/hung/T05032024.CDF, $WORK/hung/Z05032024.CDF" "$run after an export"
  contains "$WORK/out" "Upozornenie (RunAfterExport): Čakanie na príkaz \"$WORK/$command.sh $WORK/hung/T05032024.CDF\" prerušil signál $signal; príkaz bol ukončený." "$run after an export"
  [ "$(ls -A "$WORK/hung" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] || fail "$run after an export: $(ls -A "$WORK/hung")"
  [ "$(wc -l < "$WORK/pids")" -eq 1 ] || fail "$run after an export: commands started: $(cat "$WORK/pids")"
done
rm -rf "$WORK/hung" && mkdir -p "$WORK/hung"
cp "$EXAMPLES/statement.csv" "$WORK/hung/statement.csv"
hung SIGINT "before an import" "$TOOL" -s "RunBeforeImport=$WORK/hang.sh" import "$WORK/hung/statement.csv" "$WORK/hung/out.xml"
[ "$(cat "$WORK/hung.status")" = "signal 2" ] || fail "Ctrl+C before an import: exit $(cat "$WORK/hung.status")"
[ "$(ls -A "$WORK/hung")" = statement.csv ] || fail "Ctrl+C before an import left $(ls -A "$WORK/hung")"
rm -rf "$WORK/hung" && mkdir -p "$WORK/hung"
expect 0 "a command after the export beyond its time" -- "$TOOL" --settings "$WORK/examples.blob" -s CommandTimeLimit=1 \
  -s "RunAfterExport=$WORK/hang.sh" export "$EXAMPLES/order.xml" "$WORK/hung"
[ "$(grep -c "^Upozornenie (RunAfterExport): Príkaz \"$WORK/hang.sh\" neskončil do 1 s (CommandTimeLimit), a preto bol ukončený.\$" "$WORK/out")" -eq 2 ] ||
  fail "a command after the export beyond its time: $(cat "$WORK/out")"
for pid in $(cat "$WORK/pids"); do ! kill -0 "$pid" 2>/dev/null || { fail "a command beyond its time still runs"; kill -9 "$pid"; }; done
# A standard output that takes nothing (a pipe whose reader is gone, as in
# `plavex export ... | true`, or a full disk) does not end the tool in the
# middle: what the run did stands, and the exit status says that it could
# not be told (3 after the module ran, 2 when no module ran); a failed run
# keeps its own status.
# closed STATUS WHAT ARGS...: the tool's standard output a pipe whose
# reading end is closed; standard error in $WORK/err.
closed() {
  local want=$1 what=$2
  shift 2
  local got
  got=$("$PYTHON" - "$WORK/err" "$@" <<'PY'
import os, subprocess, sys
r, w = os.pipe()
os.close(r)
print(subprocess.run(sys.argv[2:], stdout=w, stderr=open(sys.argv[1], "wb")).returncode)
PY
)
  [ "$got" = "$want" ] || fail "$what into a closed pipe: exit $got, expected $want"
}
rm -rf "$WORK/pipe" && mkdir -p "$WORK/pipe"
closed 3 "export" "$TOOL" --settings "$WORK/examples.blob" export "$EXAMPLES/order.xml" "$WORK/pipe"
contains "$WORK/err" "plavex: cannot write the standard output: Broken pipe" "export into a closed pipe"
[ "$(ls -A "$WORK/pipe" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] || fail "export into a closed pipe: $(ls -A "$WORK/pipe")"
closed 3 "info" "$TOOL" info
closed 3 "import to standard output" "$TOOL" import "$EXAMPLES/statement.csv" - --utf8
contains "$WORK/err" "plavex: cannot write the standard output: Broken pipe" "import into a closed pipe"
closed 2 "settings list" "$TOOL" settings list
closed 2 "help" "$TOOL" --help
closed 2 "settings read" "$TOOL" settings read "$WORK/examples.blob"
closed 1 "a refused export" "$TOOL" export "$WORK/broken.xml" "$WORK/pipe"
expect 3 "info onto a full disk" -- bash -c '"$@" > /dev/full' sh "$TOOL" info
contains "$WORK/err" "plavex: cannot write the standard output: No space left on device" "info onto a full disk"
# A limit on the size of a file (ulimit -f): the write that reaches it
# fails and the tool says so, instead of ending by SIGXFSZ without a word.
rm -rf "$WORK/fsize" && mkdir -p "$WORK/fsize"
bash -c 'ulimit -f 1; exec "$@"' sh "$TOOL" import "$EXAMPLES/statement.csv" "$WORK/fsize/st.xml" > "$WORK/out" 2> "$WORK/err"
fsize=$?
{ [ $fsize -ne 0 ] && [ $fsize -lt 128 ]; } || fail "import past a file size limit: exit $fsize"
cat "$WORK/out" "$WORK/err" > "$WORK/both"
contains "$WORK/both" "File too large" "import past a file size limit"
# A run whose turn at the folder another run holds (a run stopped, frozen in
# a debugger, hung on a dead file server) waits a bounded time and then is
# refused naming the run it waited for; ended while it waits (SIGTERM,
# Ctrl+C), it ends at once with nothing written, also once the other run is
# gone.
rm -rf "$WORK/turn" && mkdir -p "$WORK/turn"
"$PYTHON" - "$TOOL" "$WORK/examples.blob" "$EXAMPLES/order.xml" "$WORK/turn" > "$WORK/turn.txt" <<'PY'
import fcntl, os, signal, subprocess, sys, time
tool, blob, order, folder = sys.argv[1:5]
def defaults():  # a test run in the background ignores SIGINT: the tool must not
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(s, signal.SIG_DFL)
journal = os.open(folder + "/.plavex-export.journal", os.O_RDWR | os.O_CREAT, 0o644)
fcntl.flock(journal, fcntl.LOCK_EX)
for sig in ("SIGTERM", "SIGINT", "none"):
    start = time.monotonic()
    p = subprocess.Popen([tool, "--settings", blob, "export", order, folder], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, preexec_fn=defaults)
    if sig != "none":
        time.sleep(1)
        p.send_signal(getattr(signal, sig))
    try:
        err = p.communicate(timeout=60)[1].decode()
    except subprocess.TimeoutExpired:
        p.kill()
        err = p.communicate()[1].decode()
    took = time.monotonic() - start
    files = sorted(n for n in os.listdir(folder) if n[0] != ".")
    if files:
        print("%s: files written while another run held the folder: %s" % (sig, files))
    if sig != "none":
        if p.returncode != 1 or took > 8:
            print("%s while waiting: exit %s after %.1f s: %s" % (sig, p.returncode, took, err))
        elif "no file of the order was written" not in err:
            print("%s while waiting: %s" % (sig, err))
    elif p.returncode != 1 or not 9 < took < 40:
        print("a run waiting without end: exit %s after %.1f s: %s" % (p.returncode, took, err))
    elif "(proces %d)" % os.getpid() not in err or "drží súbor %s/.plavex-export.journal" % folder not in err:
        print("a run waiting without end is not told whose turn it waited for: %s" % err)
fcntl.flock(journal, fcntl.LOCK_UN)
p = subprocess.run([tool, "--settings", blob, "export", order, folder], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
if p.returncode != 0 or sorted(n for n in os.listdir(folder) if n[0] != ".") != ["T05032024.CDF", "Z05032024.CDF"]:
    print("the export after the other run's turn: exit %d, %s" % (p.returncode, sorted(os.listdir(folder))))
PY
while IFS= read -r line; do fail "$line"; done < "$WORK/turn.txt"

# Two users sharing an export folder (its group's, setgid) take turns at it:
# the second user's export waits while the first one's publishes (here
# stopped as it holds the folder's journal) and then publishes its own
# files. An export of the first user that was killed there leaves a record
# the second may not write (umask 022): it is refused saying whose it is.
# As root only, running the tool as two other users.
if [ "$(id -u)" = 0 ]; then
  SHARE=$(mktemp -d /tmp/plavex-share.XXXXXX)
  chmod 755 "$SHARE"
  cp "$WORK/examples.blob" "$EXAMPLES/order.xml" "$SHARE/"
  chmod 644 "$SHARE/examples.blob" "$SHARE/order.xml"
  mkdir "$SHARE/out" && chgrp 4000 "$SHARE/out" && chmod 2775 "$SHARE/out"
  "$PYTHON" - "$TOOL" "$SHARE" > "$WORK/share.txt" <<'PY'
import os, signal, subprocess, sys, time
tool, share = sys.argv[1:3]
folder = share + "/out"
def user(uid):
    def become():
        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            signal.signal(s, signal.SIG_DFL)
        os.setgroups([4000])
        os.setgid(uid)
        os.setuid(uid)
        os.umask(0o022)
    return become
def export(uid):
    return subprocess.Popen([tool, "--settings", share + "/examples.blob", "export", share + "/order.xml", folder],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=user(uid))
probe = subprocess.run([tool, "info"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=user(12345))
if probe.returncode != 0:
    sys.exit(0)  # the tool cannot be run by another user here
def stopped_at_journal(uid):
    """An export of `uid` stopped while it holds the journal (None: missed)."""
    for attempt in range(40):
        for name in os.listdir(folder):
            os.unlink(os.path.join(folder, name))
        p = export(uid)
        fds = "/proc/%d/fd" % p.pid
        while p.poll() is None:
            try:
                names = os.listdir(fds)
            except OSError:
                continue
            held = False
            for name in names:
                try:
                    held = os.readlink(os.path.join(fds, name)) == folder + "/.plavex-export.journal"
                except OSError:
                    pass
                if held:
                    break
            if held:
                os.kill(p.pid, signal.SIGSTOP)
                return p
        p.communicate()
    return None
first = stopped_at_journal(12345)
if first is not None:
    second = export(65534)
    time.sleep(1)
    os.kill(first.pid, signal.SIGCONT)
    first.communicate()
    err = second.communicate(timeout=60)[1].decode()
    files = sorted(n for n in os.listdir(folder) if n[0] != ".")
    if first.returncode != 0 or second.returncode != 0 or files != ["T05032024.CDF", "T05032024_001.CDF", "Z05032024.CDF", "Z05032024_001.CDF"]:
        print("two users exporting into a shared folder: exit %s and %s, %s: %s" % (first.returncode, second.returncode, files, err))
first = stopped_at_journal(12345)
if first is not None:
    os.kill(first.pid, signal.SIGKILL)
    first.communicate()
    journal = folder + "/.plavex-export.journal"
    if os.path.exists(journal):
        # Killed before any file of its order took its name, the other
        # user's run recorded nothing published: it stops nobody.
        before = set(os.listdir(folder))
        second = export(65534)
        err = second.communicate(timeout=60)[1].decode()
        files = sorted(n for n in set(os.listdir(folder)) - before if n[0] != ".")
        if second.returncode != 0 or len(files) != 2 or files[0][0] != "T" or files[1][0] != "Z":
            print("another user's record of a killed export: exit %s, %s: %s" % (second.returncode, sorted(os.listdir(folder)), err))
PY
  while IFS= read -r line; do fail "$line"; done < "$WORK/share.txt"
  rm -rf "$SHARE"
fi

# Every output the tool writes is checked before the module runs: a
# settings blob or an import output in a folder that is not there costs no
# export or import.
rm -rf "$WORK/early" && mkdir -p "$WORK/early"
expect 2 "export saving its settings into no folder" -- "$TOOL" --save-settings "$WORK/early/nodir/b.blob" \
  export "$EXAMPLES/order.xml" "$WORK/early"
contains "$WORK/err" "cannot create $WORK/early/nodir/b.blob: No such file or directory" "settings into no folder"
[ -z "$(ls -A "$WORK/early")" ] || fail "a settings blob that cannot be written cost an export: $(ls -A "$WORK/early")"
expect 2 "import into no folder" -- "$TOOL" --save-settings "$WORK/early/b.blob" import "$EXAMPLES/statement.csv" \
  "$WORK/early/nodir/out.xml"
contains "$WORK/err" "cannot create $WORK/early/nodir/out.xml: No such file or directory" "import into no folder"
[ -z "$(ls -A "$WORK/early")" ] || fail "an output that cannot be written cost an import: $(ls -A "$WORK/early")"
# A settings blob that cannot be written after the export (the disk full by
# then: a file size limit of 2 KiB, a blob of more) is the tool's failure
# after the module did its work: exit status 3, the export's files stand.
LONG=$(printf '%03000d' 0)
expect 3 "export whose settings no longer fit" -- bash -c 'ulimit -f 2; trap "" XFSZ; exec "$@"' sh \
  "$TOOL" --settings "$WORK/examples.blob" -s "ImportPath=/$LONG" --save-settings "$WORK/early/full.blob" \
  export "$EXAMPLES/order.xml" "$WORK/early"
contains "$WORK/err" "cannot write $WORK/early/full.blob: File too large" "export whose settings no longer fit"
[ "$(ls -A "$WORK/early" | tr '\n' ' ')" = "T05032024.CDF Z05032024.CDF " ] ||
  fail "export whose settings no longer fit: $(ls -A "$WORK/early")"
rm -f "$WORK"/early/*
# info keeps the settings too.
expect 0 "info saving its settings" -- "$TOOL" -s ExportFileExt=CDF --save-settings "$WORK/early/info.blob" info
expect 0 "settings read after info" -- "$TOOL" settings read "$WORK/early/info.blob"
contains "$WORK/out" "ExportFileExt=CDF" "info saving its settings"
# A damaged settings blob is refused, naming why, before the module runs:
# bytes after its end, a blob cut short, a member count made smaller.
expect 0 "settings write of the examples" -- "$TOOL" settings write "$EXAMPLES/settings.txt" "$WORK/early/ok.blob"
{ cat "$WORK/early/ok.blob"; printf 'xyz'; } > "$WORK/early/trailing.blob"
head -c 20 "$WORK/early/ok.blob" > "$WORK/early/cut.blob"
printf 'ExportFileExt=CDF\nImportFileExt=csv\n' > "$WORK/early/two.txt"
printf 'ExportFileExt=CDF\n' > "$WORK/early/one.txt"
expect 0 "settings write of two" -- "$TOOL" settings write "$WORK/early/two.txt" "$WORK/early/two.blob"
expect 0 "settings write of one" -- "$TOOL" settings write "$WORK/early/one.txt" "$WORK/early/one.blob"
# The blob of two settings with the member count of the blob of one (the
# first byte where the two differ).
"$PYTHON" - "$WORK/early/two.blob" "$WORK/early/one.blob" "$WORK/early/count.blob" <<'PY'
import sys
two, one = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
at = next(i for i in range(len(one)) if one[i] != two[i])
open(sys.argv[3], "wb").write(two[:at] + one[at:at + 1] + two[at + 1:])
PY
for damaged in trailing cut count; do
  expect 2 "settings read of a damaged blob ($damaged)" -- "$TOOL" settings read "$WORK/early/$damaged.blob"
  contains "$WORK/err" "is no settings blob" "settings read of a damaged blob ($damaged)"
  expect 2 "export with a damaged blob ($damaged)" -- "$TOOL" --settings "$WORK/early/$damaged.blob" \
    export "$EXAMPLES/order.xml" "$WORK/early"
  [ -z "$(ls -A "$WORK/early" | grep CDF)" ] || fail "an export with a damaged blob ($damaged) wrote files"
done
contains "$WORK/err" "bytes are not part of the settings" "a blob with a damaged member count"

# --- import -----------------------------------------------------------------
cp "$EXAMPLES/statement.csv" "$WORK/statement.csv"
expect 0 "import" -- "$TOOL" import "$WORK/statement.csv" "$WORK/statement.xml"
quiet import
[ ! -s "$WORK/out" ] || fail "import with an output named: $(cat "$WORK/out")"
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

# A document of many pieces made UTF-8 as it is written: characters beyond
# U+FFFF (two UTF-16 units) run across the pieces' edges, one run starting
# a unit later than the other, so that an edge falls inside a character.
{
  printf '\xEF\xBB\xBF'
  for lead in "" a "" a; do
    printf '01.03.24,19-1234567899/0200,"%s' "$lead"
    for _ in $(seq 7000); do printf '\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80'; done
    printf '",2000145399,0200,"1,50",EUR,1,0308,,,x\r\n'
  done
} > "$WORK/wide.csv"
expect 0 "import beyond U+FFFF" -- "$TOOL" import "$WORK/wide.csv" "$WORK/wide16.xml"
expect 0 "import beyond U+FFFF as UTF-8" -- "$TOOL" import "$WORK/wide.csv" "$WORK/wide8.xml" --utf8
iconv -f UTF-16LE -t UTF-8 < "$WORK/wide16.xml" | tail -c +4 | sed 's/encoding="UTF-16LE"/encoding="UTF-8"/' |
  cmp -s - "$WORK/wide8.xml" || fail "import beyond U+FFFF: the UTF-8 output differs from the UTF-16 output"
[ "$(grep -o $'\xF0\x9F\x98\x80' "$WORK/wide8.xml" | wc -l)" -eq 140000 ] ||
  fail "import beyond U+FFFF: 140000 characters expected"

# Without an output the tool writes STATEMENT.xml and says so.
mkdir -p "$WORK/named"
cp "$EXAMPLES/statement.csv" "$WORK/named/s.csv"
expect 0 "import without an output" -- "$TOOL" import "$WORK/named/s.csv"
contains "$WORK/out" "statement XML written to $WORK/named/s.csv.xml" "import without an output"
cmp -s "$WORK/named/s.csv.xml" "$WORK/statement.xml" || fail "import without an output: other XML"

# The output is never the statement itself.
for same in "$WORK/named/s.csv" "$WORK/named/../named/s.csv"; do
  expect 2 "output equal to the input ($same)" -- "$TOOL" import "$WORK/named/s.csv" "$same"
  contains "$WORK/err" "is the statement itself" "output equal to the input"
done
cmp -s "$WORK/named/s.csv" "$EXAMPLES/statement.csv" || fail "the statement was overwritten"

# An output that exists is never replaced: refused before the module runs,
# naming it, whichever way the XML would be written; a device is no file.
printf 'mine\n' > "$WORK/mine.xml"
mkdir -p "$WORK/exists/folder.xml" "$WORK/exists/zip"
ln -s "$WORK/mine.xml" "$WORK/exists/link.xml"
ln -s "$WORK/exists/nowhere.xml" "$WORK/exists/dangling.xml"
cp "$WORK/named/s.csv" "$WORK/exists/s.csv"
cp "$WORK/mine.xml" "$WORK/exists/s.csv.xml"
"$PYTHON" - "$WORK/statement.csv" "$WORK/exists/zip/s.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "s.csv")
PY
# STATUS|CASE|OUTPUT NAMED IN THE MESSAGE (empty: none)|ARGUMENTS AFTER "import"
while IFS='|' read -r want what named args; do
  eval "set -- $args"
  expect "$want" "import to an output that exists ($what)" -- env -u DISPLAY "$TOOL" import "$@"
  [ -z "$named" ] || contains "$WORK/err" "the output $named exists and is not replaced" "output that exists ($what)"
done <<EOF
2|a file|$WORK/mine.xml|"$WORK/statement.csv" "$WORK/mine.xml"
2|a file, as UTF-8|$WORK/mine.xml|"$WORK/statement.csv" "$WORK/mine.xml" --utf8
2|the statement's own XML beside it|$WORK/exists/s.csv.xml|"$WORK/exists/s.csv"
2|a link to a file|$WORK/exists/link.xml|"$WORK/statement.csv" "$WORK/exists/link.xml"
2|a link to nothing|$WORK/exists/dangling.xml|"$WORK/statement.csv" "$WORK/exists/dangling.xml" --utf8
2|a folder|$WORK/exists/folder.xml|"$WORK/statement.csv" "$WORK/exists/folder.xml"
2|an archive's XML|$WORK/mine.xml|"$WORK/exists/zip/s.zip" "$WORK/mine.xml"
2|a statement picked from a folder|$WORK/mine.xml|"$WORK/named" "$WORK/mine.xml"
0|a device||"$WORK/statement.csv" /dev/null
0|a device, as UTF-8||"$WORK/statement.csv" /dev/null --utf8
EOF
[ "$(cat "$WORK/mine.xml")" = mine ] || fail "an output that exists was replaced"
[ "$(cat "$WORK/exists/s.csv.xml")" = mine ] || fail "the statement's XML that exists was replaced"
[ ! -e "$WORK/exists/nowhere.xml" ] || fail "a link to nothing was followed"
[ "$(ls "$WORK/exists/zip")" = s.zip ] || fail "an archive was unpacked for a refused output: $(ls "$WORK/exists/zip")"

# UTF-16 XML is refused on a terminal, with a hint.
"$PYTHON" - "$TOOL" "$WORK/statement.csv" > "$WORK/tty.txt" 2>&1 <<'PY'
import os, pty, sys
status = pty.spawn([sys.argv[1], "import", sys.argv[2], "-"])
sys.exit(os.waitstatus_to_exitcode(status))
PY
[ $? -eq 2 ] || fail "UTF-16 to a terminal: not refused: $(cat "$WORK/tty.txt")"
grep -q -- "--utf8" "$WORK/tty.txt" || fail "UTF-16 to a terminal: no hint"

# A byte-order mark names the encoding, whatever the settings say.
iconv -f CP1250 -t UTF-8 < "$EXAMPLES/statement.csv" > "$WORK/plain8.csv"
{ printf '\xEF\xBB\xBF'; cat "$WORK/plain8.csv"; } > "$WORK/bom8.csv"
{ printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE < "$WORK/plain8.csv"; } > "$WORK/bom16.csv"
for bom in bom8 bom16; do
  expect 0 "import with a byte-order mark ($bom)" -- "$TOOL" -s SupportEncoding=1 -s ImportEncoding=3 \
    import "$WORK/$bom.csv" "$WORK/$bom.xml"
  cmp -s "$WORK/$bom.xml" "$WORK/statement.xml" || fail "import with a byte-order mark ($bom) differs"
  quiet "import with a byte-order mark ($bom)"
done
# UTF-8 read with code page 1250: refused, naming the encoding it would be
# read in, and no statement written.
expect 1 "UTF-8 without a mark" -- "$TOOL" import "$WORK/plain8.csv" "$WORK/plain8.xml"
contains "$WORK/err" "je zrejme v kódovaní UTF-8, ale mal by sa čítať v kódovaní WINDOWS_1250" "UTF-8 without a mark"
[ ! -e "$WORK/plain8.xml" ] || fail "UTF-8 without a mark: a statement was written"
expect 0 "UTF-8 read as UTF-8" -- "$TOOL" -s SupportEncoding=1 -s ImportEncoding=1 \
  import "$WORK/plain8.csv" "$WORK/plain8.xml"
cmp -s "$WORK/plain8.xml" "$WORK/statement.xml" || fail "UTF-8 read as UTF-8 differs"

mkdir -p "$WORK/zipped"
"$PYTHON" - "$WORK/statement.csv" "$WORK/zipped/statement.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "vypis.csv")
PY
expect 0 "zipped import" -- "$TOOL" -s ImportFileExt=csv import "$WORK/zipped/statement.zip" "$WORK/zipped.xml"
cmp -s "$WORK/zipped.xml" "$WORK/statement.xml" || fail "zipped import differs from the plain one"

# An archive of a folder, as "zip -r" makes it: folder entries, then files.
mkdir -p "$WORK/tree/vypisy/marec" "$WORK/fromtree"
cp "$EXAMPLES/statement.csv" "$WORK/tree/vypisy/marec/vypis.csv"
"$PYTHON" - "$WORK/tree" "$WORK/fromtree/tree" <<'PY'
import shutil, sys
shutil.make_archive(sys.argv[2], "zip", sys.argv[1])
PY
expect 0 "import of a folder archive" -- "$TOOL" --save-settings "$WORK/tree.blob" import "$WORK/fromtree/tree.zip" \
  "$WORK/tree.xml"
cmp -s "$WORK/tree.xml" "$WORK/statement.xml" || fail "folder archive import differs from the plain one"
# Unpacked under its bare name into a new folder of the archive's own,
# which goes when the import ends: the archive is what stays.
expect 0 "settings read after a folder archive" -- "$TOOL" settings read "$WORK/tree.blob"
grep -q "^StatementFileName=$WORK/fromtree/tree_[A-Za-z0-9]\{6\}/vypis.csv$" "$WORK/out" ||
  fail "folder archive: not unpacked as tree_*/vypis.csv: $(grep StatementFileName "$WORK/out")"
[ "$(ls -A "$WORK/fromtree")" = tree.zip ] || fail "folder archive: the unpacked copy stayed: $(ls -A "$WORK/fromtree")"

# A statement and a note in one archive: the statement is unpacked and
# imported, the message names the note, which stays packed.
mkdir -p "$WORK/two"
"$PYTHON" - "$WORK/statement.csv" "$WORK/two/two.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "marec.csv")
    z.writestr("readme.txt", "notes")
PY
expect 0 "archive of a statement and a note" -- "$TOOL" -s ImportFileExt=csv import "$WORK/two/two.zip" "$WORK/two.xml"
cmp -s "$WORK/two.xml" "$WORK/statement.xml" || fail "archive of a statement and a note: other XML"
contains "$WORK/out" "importovaný bol súbor marec.csv" "archive of a statement and a note"
contains "$WORK/out" "neboli rozbalené: readme.txt" "archive of a statement and a note"
[ -z "$(find "$WORK/two" -name readme.txt)" ] || fail "archive of a statement and a note: readme.txt was unpacked"
# Two days' statements in one archive: the XML carries one statement and a
# host that moves the archive away would lose the other, so the import is
# refused, naming both, and nothing is unpacked or written.
"$PYTHON" - "$WORK/statement.csv" "$WORK/two/days.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w") as z:
    z.write(sys.argv[1], "marec.csv")
    z.write(sys.argv[1], "april.csv")
PY
expect 1 "archive of two statements" -- "$TOOL" -s ImportFileExt=csv import "$WORK/two/days.zip" "$WORK/days.xml"
contains "$WORK/err" "obsahuje viac výpisov: marec.csv, april.csv" "archive of two statements"
[ ! -e "$WORK/days.xml" ] || fail "archive of two statements: the XML was written"
[ "$(ls -A "$WORK/two" | tr '\n' ' ')" = "days.zip two.zip " ] ||
  fail "archive of two statements: something was unpacked: $(ls -A "$WORK/two")"

# Unpacking never replaces a file: not one of the folder, not the archive.
mkdir -p "$WORK/keep"
printf 'mine\n' > "$WORK/keep/b.csv"
"$PYTHON" - "$WORK/statement.csv" "$WORK/keep" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2] + "/two.zip", "w") as z:
    z.writestr("a.txt", "notes")
    z.write(sys.argv[1], "b.csv")
with zipfile.ZipFile(sys.argv[2] + "/self.zip", "w") as z:
    z.write(sys.argv[1], "self.zip")
PY
cp "$WORK/keep/two.zip" "$WORK/keep/self.zip" "$WORK/"
for archive in two self two; do
  expect 0 "unpacking $archive.zip beside other files" -- "$TOOL" -s ImportFileExt=csv import "$WORK/keep/$archive.zip" - --utf8
done
[ "$(cat "$WORK/keep/b.csv")" = mine ] || fail "unpacking replaced b.csv"
cmp -s "$WORK/keep/two.zip" "$WORK/two.zip" || fail "unpacking changed two.zip"
cmp -s "$WORK/keep/self.zip" "$WORK/self.zip" || fail "unpacking replaced the archive itself"
# The copies went when their imports ended; nothing else did.
[ "$(ls -A "$WORK/keep" | tr '\n' ' ')" = "b.csv self.zip two.zip " ] ||
  fail "unpacking: the unpacked copies stayed: $(ls -A "$WORK/keep")"
# A refused entry says why, and nothing of the archive is unpacked.
mkdir -p "$WORK/evil"
"$PYTHON" - "$WORK/statement.csv" "$WORK/evil" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2] + "/leaving.zip", "w") as z:
    z.write(sys.argv[1], "../x.csv")
with zipfile.ZipFile(sys.argv[2] + "/twice.zip", "w") as z:
    z.write(sys.argv[1], "a/x.csv")
    z.write(sys.argv[1], "b/x.csv")
PY
while IFS='|' read -r archive message; do
  expect 1 "a refused entry ($archive)" -- "$TOOL" import "$WORK/evil/$archive" - --utf8
  contains "$WORK/err" "$message" "a refused entry ($archive)"
done <<EOF
leaving.zip|Nie je možné rozbaliť súbor ../x.csv. Meno súboru obsahuje časť ".." (nadradená zložka)
twice.zip|Nie je možné rozbaliť súbor b/x.csv. Archív obsahuje viac súborov s menom x.csv.
EOF
[ "$(ls -A "$WORK/evil" | tr '\n' ' ')" = "leaving.zip twice.zip " ] ||
  fail "an archive with a refused entry was unpacked: $(ls -A "$WORK/evil")"
[ ! -e "$WORK/x.csv" ] || fail "an entry left the archive's folder"

# An archive beyond the limits is refused with them named before anything
# is unpacked: too many entries, or more bytes than a statement may have.
mkdir -p "$WORK/limits"
"$PYTHON" - "$WORK/limits" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1] + "/many.zip", "w") as z:
    for i in range(1001):
        z.writestr("e%d.csv" % i, "")
with zipfile.ZipFile(sys.argv[1] + "/large.zip", "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("large.csv", "w", force_zip64=True) as entry:
        block = bytes(1 << 20)
        for _ in range(257):
            entry.write(block)
PY
while IFS='|' read -r archive message; do
  expect 1 "import of an archive beyond the limits ($archive)" -- "$TOOL" import "$WORK/limits/$archive" - --utf8
  contains "$WORK/err" "$message" "import of an archive beyond the limits ($archive)"
done <<EOF
many.zip|obsahuje 1001 položiek; spracovať je možné najviac 1000.
large.zip|by po rozbalení mali 269484032 bajtov; rozbaliť je možné najviac 268435456 bajtov.
EOF
[ "$(ls -A "$WORK/limits" | tr '\n' ' ')" = "large.zip many.zip " ] ||
  fail "an archive beyond the limits was unpacked: $(ls -A "$WORK/limits")"

# Ctrl+C while the statement XML is written: nothing is left under the
# output's name or beside it. The tool is stopped as soon as its output
# file (private until it is whole) holds bytes, then interrupted; a tool
# that ends before it is caught writing tells nothing.
awk 'BEGIN { for (i = 0; i < 200000; i++)
  printf "01.03.24,19-1234567899/0200,\"Platba %d\",2000145399,0200,\"-%d,50\",EUR,%d,0308,,01.03.24,Dodavatel\r\n", i, 1 + i % 999, i }' \
  > "$WORK/long.csv"
WAYS=("$TOOL" "$TOOL --utf8")
[ -z "$NOPROC" ] || WAYS+=("$NOPROC")
for way in "${WAYS[@]}"; do
  rm -rf "$WORK/cut" && mkdir -p "$WORK/cut"
  read -r tool utf8 <<< "$way"
  "$PYTHON" - "$tool" "$WORK/long.csv" "$WORK/cut/out.xml" "$WORK/cut" $utf8 > "$WORK/caught.txt" <<'PY'
import os, signal, subprocess, sys
tool, statement, out, folder = sys.argv[1:5]
p = subprocess.Popen([tool, "import", statement, out] + sys.argv[5:], stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
fds = "/proc/%d/fd" % p.pid
caught = False
while not caught and p.poll() is None:
    try:
        names = os.listdir(fds)
    except OSError:
        continue
    for name in names:
        try:
            if os.readlink(os.path.join(fds, name)).startswith(folder + "/") and os.stat(os.path.join(fds, name)).st_size > 0:
                os.kill(p.pid, signal.SIGSTOP)
                caught = True
                break
        except OSError:
            pass
if caught:
    os.kill(p.pid, signal.SIGINT)
    os.kill(p.pid, signal.SIGCONT)
print("caught" if caught else "missed", p.wait())
PY
  read -r caught status < "$WORK/caught.txt"
  if [ "$caught" = caught ]; then
    [ "$status" -ne 0 ] || fail "an import interrupted while writing ($way): exit 0"
    [ -z "$(ls -A "$WORK/cut")" ] || fail "an import interrupted while writing ($way) left $(ls -A "$WORK/cut")"
  fi
done

# Ctrl+C, a termination or a hang-up during a zipped import, while the
# statement is unpacked or while it is read: the unpacked copy goes with
# the tool, and the archive stays alone in its folder. The tool is stopped
# as soon as it holds the file of that moment open (the unpacking's
# temporary file, the unpacked statement), then sent the signal; the
# reading is long enough to be caught every time.
"$PYTHON" - "$WORK/long.csv" "$WORK/long.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
    z.write(sys.argv[1], "long.csv")
PY
for run in "unpacking SIGINT" "unpacking SIGTERM" "reading SIGINT" "reading SIGTERM" "reading SIGHUP"; do
  read -r phase signal <<< "$run"
  rm -rf "$WORK/zint" && mkdir -p "$WORK/zint"
  cp "$WORK/long.zip" "$WORK/zint/long.zip"
  "$PYTHON" - "$TOOL" "$WORK/zint" "$phase" "$signal" > "$WORK/caught.txt" <<'PY'
import os, signal, subprocess, sys
tool, folder, phase, sig = sys.argv[1:5]
def defaults():  # a test run in the background ignores SIGINT: the tool must not
    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(s, signal.SIG_DFL)
p = subprocess.Popen([tool, "-s", "ImportFileExt=csv", "import", folder + "/long.zip", folder + "/out.xml"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=defaults)
fds = "/proc/%d/fd" % p.pid
def wanted(target):
    name = os.path.basename(target)
    inside = target.startswith(folder + "/long_")
    return inside and (name.endswith(".part") if phase == "unpacking" else name == "long.csv")
caught = False
while not caught and p.poll() is None:
    try:
        names = os.listdir(fds)
    except OSError:
        continue
    for name in names:
        try:
            if wanted(os.readlink(os.path.join(fds, name))):
                os.kill(p.pid, signal.SIGSTOP)
                caught = True
                break
        except OSError:
            pass
if caught:
    os.kill(p.pid, getattr(signal, sig))
    os.kill(p.pid, signal.SIGCONT)
status = p.wait()
print("caught" if caught else "missed", "signal %d" % -status if status < 0 else status)
PY
  read -r caught status < "$WORK/caught.txt"
  if [ "$caught" = caught ]; then
    [ "$status" = "signal $(kill -l "$signal")" ] || fail "$run during a zipped import: exit $status"
    [ "$(ls -A "$WORK/zint")" = long.zip ] || fail "$run during a zipped import left $(ls -A "$WORK/zint" | tr '\n' ' ')"
  elif [ "$phase" = reading ]; then
    fail "$run during a zipped import: the import ended ($status) before it was caught reading"
  fi
done

: > "$WORK/empty.zip"
expect 1 "import of an empty archive" -- "$TOOL" import "$WORK/empty.zip" "$WORK/x.xml"
[ ! -e "$WORK/x.xml" ] || fail "a failed import left an output file"

expect 2 "import of a missing file" -- "$TOOL" import "$WORK/missing.csv" "$WORK/x.xml"
contains "$WORK/err" "cannot open the statement $WORK/missing.csv: No such file or directory" "missing statement"
expect 2 "import of a missing archive" -- "$TOOL" import "$WORK/missing.zip" "$WORK/x.xml"
expect 2 "import of a device" -- "$TOOL" import /dev/null "$WORK/x.xml"
contains "$WORK/err" "is no regular file" "import of a device"
# A folder is picked from at the display; without one the picker is refused.
expect 1 "import of a folder without a display" -- env -u DISPLAY "$TOOL" import "$WORK/named" "$WORK/x.xml"
contains "$WORK/err" "(TZtFileSelectionDialog) nie je možné modálne zobraziť" "folder without a display"
[ ! -e "$WORK/x.xml" ] || fail "a refused pick left an output file"
expect 2 "import of a folder without an output" -- env -u DISPLAY "$TOOL" import "$WORK/named"
contains "$WORK/err" "name the output when the statement is picked from a folder" "folder without an output"

printf '01.03.24,19-1234567899/0200,only,three\r\n' > "$WORK/short.csv"
expect 1 "import of a short line" -- "$TOOL" import "$WORK/short.csv" "$WORK/x.xml"
contains "$WORK/err" "Pri spracovaní obsahu výpisu došlo k chybe:" "short line"

# A date that is none names its value, its item and its line.
{ head -1 "$WORK/statement.csv"; printf '31.02.24,19-1234567899/0200,a,1,0200,"1,00",EUR,,,,,x\r\n'; } > "$WORK/date.csv"
expect 1 "import of an impossible date" -- "$TOOL" import "$WORK/date.csv" "$WORK/x.xml"
contains "$WORK/err" 'Dátum "31.02.24" (položka č.0) na riadku 1 nie je platný dátum' "impossible date"
# Code page 1250 read as UTF-8: refused, naming the byte and the line.
expect 1 "import of code page 1250 as UTF-8" -- "$TOOL" -s SupportEncoding=1 -s ImportEncoding=1 \
  import "$WORK/statement.csv" - --utf8
contains "$WORK/err" "nie je platný text v kódovaní UTF-8 (prvý chybný bajt, 0xDA, je na riadku 0)" "1250 as UTF-8"
# A statement of nothing: imported, with a warning.
: > "$WORK/empty.csv"
expect 0 "import of an empty statement" -- "$TOOL" import "$WORK/empty.csv" "$WORK/empty.xml"
contains "$WORK/out" "neobsahuje žiadne riadky." "empty statement"
# A command before the import that fails is a warning; the import stands.
expect 0 "a failing RunBeforeImport" -- "$TOOL" -s "RunBeforeImport=false" import "$WORK/statement.csv" "$WORK/x.xml"
contains "$WORK/out" 'Upozornenie (RunBeforeImport): Príkaz "false" skončil s kódom 1.' "failing RunBeforeImport"

# The default statement file of the settings takes the place of the one
# named, as the driver's rule is, and a warning names both.
mkdir -p "$WORK/default"
cp "$WORK/statement.csv" "$WORK/default/def.csv"
expect 0 "import with a default statement file" -- "$TOOL" -s SupportDefaultImportFileName=1 \
  -s DefaultImportFileName=def.csv -s "ImportPath=$WORK/default" import "$WORK/date.csv" "$WORK/default.xml"
contains "$WORK/out" "Upozornenie: namiesto súboru $WORK/date.csv bol importovaný predvolený súbor výpisu $WORK/default/def.csv" \
  "import with a default statement file"
cmp -s "$WORK/default.xml" "$WORK/statement.xml" || fail "import with a default statement file: other XML"

# --- the host stand-in --------------------------------------------------------
cat > "$WORK/fixture.txt" <<'EOF'
[sql]
CREATE TABLE FIRMS (ID VARCHAR(10) PRIMARY KEY, NAME VARCHAR(60), SEATS INTEGER, LOGO BLOB);
[rows FIRMS]
ID|NAME|SEATS|LOGO
0000000101|Alfa\tBeta|12|\x0102
0000000201|O'Neil; DROP TABLE FIRMS; --|\N|\N
EOF
expect 0 "host load" -- "$TOOL" --host-db "$WORK/host.sqlite" host load "$WORK/fixture.txt"
[ -s "$WORK/host.sqlite" ] || fail "host load: no database file"
expect 0 "host query" -- "$TOOL" --host-db "$WORK/host.sqlite" host query "SELECT ID, NAME, SEATS, LOGO FROM FIRMS ORDER BY ID"
cat > "$WORK/query.txt" <<'EOF'
ID	NAME	SEATS	LOGO
0000000101	Alfa\tBeta	12	0102
0000000201	O'Neil; DROP TABLE FIRMS; --	\N	\N
EOF
cmp -s "$WORK/query.txt" "$WORK/out" || fail "host query: $(diff "$WORK/query.txt" "$WORK/out")"
expect 0 "host update" -- "$TOOL" --host-db "$WORK/host.sqlite" host query "UPDATE FIRMS SET SEATS = 1"
contains "$WORK/out" "rows changed: 2" "host update"
expect 2 "host query of a bad statement" -- "$TOOL" --host-db "$WORK/host.sqlite" host query "SELECT nonsense"
contains "$WORK/err" "no such column" "bad statement"
expect 2 "host without a database" -- "$TOOL" host query "SELECT 1"
expect 2 "host load of a missing fixture" -- "$TOOL" --host-db "$WORK/never.sqlite" host load "$WORK/nope.fix"
contains "$WORK/err" "cannot open the fixture $WORK/nope.fix" "host load of a missing fixture"
[ ! -e "$WORK/never.sqlite" ] || fail "host load of a missing fixture made the database"
printf '[rows FIRMS]\nID\n0000000101\n' > "$WORK/duplicate.txt"
expect 2 "host load of a duplicate row" -- "$TOOL" --host-db "$WORK/host.sqlite" host load "$WORK/duplicate.txt"
contains "$WORK/err" "line 3" "duplicate row"

# --- the profiler's window ---------------------------------------------------
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]; }
expect 0 "profile to PNG" -- "$TOOL" profile "$EXAMPLES/profile.ap" --png "$WORK/profile.png"
quiet "profile to PNG"
is_png "$WORK/profile.png" || fail "profile to PNG: no PNG written"
# A damaged profile: the window drawn empty, the profiler's error, status 1.
head -c 100 "$EXAMPLES/profile.ap" > "$WORK/cut.ap"
printf 'no profile at all' > "$WORK/text.ap"
for damaged in cut text; do
  expect 1 "profile of a damaged file ($damaged)" -- "$TOOL" profile "$WORK/$damaged.ap" --png "$WORK/$damaged.png"
  contains "$WORK/err" "plavex: " "profile of a damaged file ($damaged)"
  is_png "$WORK/$damaged.png" || fail "profile of a damaged file ($damaged): no PNG written"
done
# The sample's rows make a fuller picture than the empty window's.
[ "$(stat -c %s "$WORK/profile.png")" -gt "$(stat -c %s "$WORK/cut.png")" ] ||
  fail "profile to PNG: the picture is no fuller than that of an empty window"
# A profile under a folder and a file name that are not UTF-8 (Latin-2
# bytes) opens as any other: its rows are drawn.
latin2="$WORK/$(printf 'v\375pisy')"
mkdir -p "$latin2"
cp "$EXAMPLES/profile.ap" "$latin2/$(printf 'j\372n').ap"
expect 0 "profile under a name that is not UTF-8" -- "$TOOL" profile "$latin2/$(printf 'j\372n').ap" --png "$WORK/latin2.png"
quiet "profile under a name that is not UTF-8"
[ "$(stat -c %s "$WORK/latin2.png")" -gt "$(stat -c %s "$WORK/cut.png")" ] ||
  fail "profile under a name that is not UTF-8: the picture is no fuller than that of an empty window"
# A file that is not there is the tool's failure: nothing is drawn.
expect 2 "profile of a missing file" -- "$TOOL" profile "$WORK/missing.ap" --png "$WORK/missing.png"
contains "$WORK/err" "cannot open the profile file $WORK/missing.ap" "profile of a missing file"
[ ! -e "$WORK/missing.png" ] || fail "profile of a missing file drew a PNG"

# A PNG file that exists is never replaced, whichever command draws it: the
# same refusal as an import output's, before anything is drawn.
mkdir -p "$WORK/pngs/folder.png"
printf 'mine\n' > "$WORK/pngs/mine.png"
ln -s "$WORK/pngs/mine.png" "$WORK/pngs/link.png"
ln -s "$WORK/pngs/nowhere.png" "$WORK/pngs/dangling.png"
for command in "edit" "profile $EXAMPLES/profile.ap"; do
  for name in mine link dangling folder; do
    expect 2 "$command --png over $name.png" -- env -u DISPLAY "$TOOL" $command --png "$WORK/pngs/$name.png"
    contains "$WORK/err" "the output $WORK/pngs/$name.png exists and is not replaced" "$command --png over $name.png"
  done
  expect 0 "$command --png to a device" -- env -u DISPLAY "$TOOL" $command --png /dev/null
  rm -f "$WORK/pngs/new.png"
  expect 0 "$command --png to a new file" -- env -u DISPLAY "$TOOL" $command --png "$WORK/pngs/new.png"
  is_png "$WORK/pngs/new.png" || fail "$command --png to a new file: no PNG written"
done
[ "$(cat "$WORK/pngs/mine.png")" = mine ] || fail "a PNG file that exists was replaced"
[ ! -e "$WORK/pngs/nowhere.png" ] || fail "a PNG was drawn through a link to nothing"
[ "$(ls -A "$WORK/pngs" | tr '\n' ' ')" = "dangling.png folder.png link.png mine.png new.png " ] ||
  fail "--png left other files: $(ls -A "$WORK/pngs")"
# A disk that fills while the picture is written: the tool names the file
# and why (exit status 3, the module or the window did its part), and leaves
# nothing behind.
mkdir -p "$WORK/pngdisk"
if unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs "$1"' sh "$WORK/pngdisk" 2> /dev/null; then
  for command in "edit" "profile $EXAMPLES/profile.ap"; do
    unshare -rm sh -c '
      disk=$1
      shift
      mount -t tmpfs -o size=16k tmpfs "$disk" || exit 9
      head -c 16384 /dev/zero > "$disk/fill" 2> /dev/null
      env -u DISPLAY "$@" > "$0.out" 2> "$0.err"
      echo $? > "$0.status"
      ls -A "$disk" > "$0.left"' "$WORK/fullpng" "$WORK/pngdisk" "$TOOL" $command --png "$WORK/pngdisk/shot.png"
    [ "$(cat "$WORK/fullpng.status")" = 3 ] || fail "$command --png on a full disk: exit $(cat "$WORK/fullpng.status")"
    contains "$WORK/fullpng.err" "cannot write $WORK/pngdisk/shot.png" "$command --png on a full disk"
    contains "$WORK/fullpng.err" "No space left on device" "$command --png on a full disk"
    [ "$(cat "$WORK/fullpng.left")" = fill ] || fail "$command --png on a full disk left $(cat "$WORK/fullpng.left")"
  done
fi
expect 2 "profile without a file" -- "$TOOL" profile
contains "$WORK/err" "profile needs one profile file" "profile without a file"
expect 2 "profile without a display" -- env -u DISPLAY "$TOOL" profile "$EXAMPLES/profile.ap"
contains "$WORK/err" "no display" "profile without a display"
expect 2 "edit without a display" -- env -u DISPLAY "$TOOL" edit
contains "$WORK/err" "no display: DISPLAY is not set" "edit without a display"

# --- the tool's own failures -------------------------------------------------
expect 2 "no command" -- "$TOOL"
expect 2 "unknown option" -- "$TOOL" --bogus info
expect 2 "missing module" -- "$TOOL" --module "$WORK/nothing.hbd" info
expect 2 "missing order file" -- "$TOOL" export "$WORK/nothing.xml" "$WORK/export"

# --- the installed interface --------------------------------------------------
# The module's interface as an installation lays it out: the header and a
# pkg-config file that names its folder and the module's path. A C host is
# compiled against it (as C and the header as C++ too, with every warning an
# error) and exports the sample order through the installed module.
if [ -n "$BUILD" ]; then
  PREFIX="$WORK/prefix"
  expect 0 "install" -- "$CMAKE" --install "$BUILD" --prefix "$PREFIX"
  export PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"
  expect 0 "pkg-config of the installation" -- pkg-config --cflags --libs plavex
  CFLAGS=$(cat "$WORK/out")
  expect 0 "the module's path through pkg-config" -- pkg-config --variable=module plavex
  MODULE=$(cat "$WORK/out")
  [ -f "$MODULE" ] || fail "pkg-config names no installed module: $MODULE"
  # shellcheck disable=SC2086
  expect 0 "a C host compiled against the installed header" -- "$CC" -std=c11 -Wall -Wextra -Werror -pedantic \
    "$EXAMPLES/../tests/hosts/InstalledHeaderHost.c" -o "$WORK/host" $CFLAGS
  printf '#include <Plavex.h>\nint main() { PlavexSendPaymentOrderFn send = &SendPaymentOrder; return send ? 0 : 1; }\n' \
    > "$WORK/host.cpp"
  # Only the compiler's flags: a compiler that checks syntax alone counts
  # the linker's -ldl as an unused argument, an error under -Werror.
  expect 0 "pkg-config's compiler flags" -- pkg-config --cflags plavex
  CXXFLAGS_ONLY=$(cat "$WORK/out")
  # shellcheck disable=SC2086
  expect 0 "the installed header compiled as C++" -- "$CXX" -std=c++17 -Wall -Wextra -Werror -fsyntax-only \
    "$WORK/host.cpp" $CXXFLAGS_ONLY
  # A sanitized module needs its run-time in the host, which this one has not.
  if [ -z "$SANITIZE" ] || [ "$SANITIZE" = OFF ] || [ "$SANITIZE" = 0 ]; then
    mkdir -p "$WORK/hostout"
    expect 0 "the C host exports through the installed module" -- "$WORK/host" "$MODULE" "$EXAMPLES/order.xml" \
      "$WORK/hostout/"
    contains "$WORK/out" "name=VUB" "the C host"
    contains "$WORK/out" "who-is-who=37004" "the C host"
    contains "$WORK/out" "export=1" "the C host"
    [ "$(ls -A "$WORK/hostout" | tr '\n' ' ')" = "T05032024. Z05032024. " ] ||
      fail "the C host: $(ls -A "$WORK/hostout")"
  fi
fi

# --- scripts/run.sh ---------------------------------------------------------
# The script as it is, in a copy of the repository whose set-up and build
# do nothing and whose build folder holds this tool: a failed run says so
# in its last line, ends with a status other than 0, and leaves nothing of
# an earlier run for its own.
RUN="$WORK/repo"
mkdir -p "$RUN/scripts" "$RUN/examples" "$RUN/build" "$RUN/bin"
cp "$EXAMPLES/../scripts/run.sh" "$RUN/scripts/"
cp "$EXAMPLES/settings.txt" "$RUN/examples/"
printf '#!/bin/sh\nexit 0\n' > "$RUN/scripts/setup.sh"
printf '#!/bin/sh\nexit 0\n' > "$RUN/bin/cmake"
chmod +x "$RUN/scripts/setup.sh" "$RUN/bin/cmake"
ln -s "$TOOL" "$RUN/build/plavex"
expect 0 "run.sh" -- env PATH="$RUN/bin:$PATH" sh "$RUN/scripts/run.sh" "$EXAMPLES/order.xml" "$EXAMPLES/statement.csv"
[ -s "$RUN/out/statement.xml" ] || fail "run.sh: no out/statement.xml"
[ "$(tail -1 "$WORK/out")" = "run.sh: done" ] || fail "run.sh: last line $(tail -1 "$WORK/out")"
spoil 1 "<Amount>89</Amount>" "<Amount>-89</Amount>" > "$WORK/bad-order.xml"
expect 1 "run.sh with a refused order" -- env PATH="$RUN/bin:$PATH" sh "$RUN/scripts/run.sh" "$WORK/bad-order.xml" \
  "$EXAMPLES/statement.csv"
[ "$(tail -1 "$WORK/err")" = "run.sh: FAILED while exporting the payment order $WORK/bad-order.xml (exit status 1)" ] ||
  fail "run.sh with a refused order: last line $(tail -1 "$WORK/err")"
[ ! -e "$RUN/out/statement.xml" ] || fail "run.sh with a refused order: the last run's statement.xml is still there"
[ -z "$(ls -A "$RUN/out/export")" ] || fail "run.sh with a refused order: export files $(ls "$RUN/out/export")"

exit $FAILED
