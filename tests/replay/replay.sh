#!/bin/bash
# Replays recorded sessions with the built programs and compares every output byte for byte.
#
#   replay.sh BIN_DIR SESSION_DIR...            replay, report the first differing line
#   replay.sh --record BIN_DIR SESSION_DIR...   run and store the outputs as the expected ones
#
# A session directory holds `program` (the program's name), `keyboard.txt` (the typed answers),
# optionally `files/` (extra input files, e.g. angle files) and `expected/` (screen.txt, status,
# for002.dat and every other file the run wrote). Each run starts in an empty directory holding
# the frozen tables of tests/replay/data/ and the session's files/.
set -u
record=0
if [ "${1:-}" = "--record" ]; then record=1; shift; fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--record] BIN_DIR SESSION_DIR..." >&2
  exit 2
fi
bin=$(cd "$1" && pwd); shift
here=$(cd "$(dirname "$0")" && pwd)
failed=0

for session in "$@"; do
  session=$(cd "$session" && pwd)
  name=$(basename "$session")
  prog=$(tr -d ' \n' < "$session/program")
  run=$(mktemp -d)
  cp -p "$here"/data/* "$run"/  # their times kept: the tables of a real run are not new
  [ -d "$session/files" ] && cp "$session"/files/* "$run"/
  ls "$run" > "$run/.inputs"
  (cd "$run" && "$bin/$prog" < "$session/keyboard.txt" > .screen.txt 2>&1; echo $? > .status)
  out=$(mktemp -d)
  mv "$run/.screen.txt" "$out/screen.txt"
  mv "$run/.status" "$out/status"
  for f in "$run"/*; do
    b=$(basename "$f")
    grep -qxF "$b" "$run/.inputs" || cp "$f" "$out/$b"
  done
  if [ $record = 1 ]; then
    rm -rf "$session/expected"
    mkdir -p "$session/expected"
    cp "$out"/* "$session/expected/"
    echo "recorded $name: $(cd "$out" && ls | tr '\n' ' ')"
  else
    bad=0
    for b in $( (ls "$session/expected"; ls "$out") | sort -u); do
      exp="$session/expected/$b"
      got="$out/$b"
      [ -e "$exp" ] && [ -e "$got" ] && cmp -s "$exp" "$got" && continue
      bad=1
      if [ ! -e "$got" ]; then
        echo "$name: $b was not written"
      elif [ ! -e "$exp" ]; then
        echo "$name: $b was written but is not in the recording"
      else
        line=$(cmp "$exp" "$got" 2>/dev/null | sed -n 's/.* line \([0-9]*\).*/\1/p')
        if [ -z "$line" ]; then  # one file ends where the other goes on
          ne=$(wc -l < "$exp"); ng=$(wc -l < "$got")
          line=$(( (ne < ng ? ne : ng) + 1 ))
        fi
        echo "$name: $b differs first at line $line"
        echo "  expected: $(sed -n "${line}p" "$exp")"
        echo "  got:      $(sed -n "${line}p" "$got")"
      fi
    done
    if [ $bad = 1 ]; then failed=1; else echo "$name: identical"; fi
  fi
  rm -rf "$run" "$out"
done
exit $failed
