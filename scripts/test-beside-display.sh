#!/bin/sh
# Runs a command (by default scripts/test.sh) as from a desktop terminal:
# DISPLAY names a live display, an Xvfb server of this script's own that
# stands in for the display of the person who started the tests. The tests
# bring displays of their own and must leave that one alone: the server
# notes every program that connects to it, and any connection fails the
# run, naming the programs (or their process ids when they are gone).
#   scripts/test-beside-display.sh [COMMAND ARGS...]
# The command's own exit status is kept when it failed.
set -eu
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- scripts/test.sh
command -v Xvfb >/dev/null 2>&1 || scripts/setup.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/plavex-display.XXXXXX")
server=
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM
# The server tells its display number on descriptor 3 once it listens;
# -audit 2 writes a line for every client that connects.
mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -audit 2 3>"$work/number" 2>"$work/audit.log" &
server=$!
read -r number <"$work/number"
[ -n "$number" ] || { echo "test-beside-display: Xvfb reported no display" >&2; exit 2; }
echo "test-beside-display: DISPLAY=:$number stands in for the person's display"
status=0
DISPLAY=:$number "$@" || status=$?
connected=$(grep ' connected ' "$work/audit.log" || true)
if [ -n "$connected" ]; then
  echo "test-beside-display: programs connected to the person's display :$number:" >&2
  echo "$connected" | while IFS= read -r line; do
    pid=$(echo "$line" | sed -n 's/.*pid=\([0-9]*\).*/\1/p')
    what=$( [ -n "$pid" ] && cat "/proc/$pid/cmdline" 2>/dev/null | tr '\0' ' ' || true)
    echo "  $line${what:+ $what}" >&2
  done
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
