#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ and runs each for ITERATIONS inputs (default 20000),
# starting from seeds made of the shipped tables and the answers of the recorded sessions:
#
#     fuzz/run.sh [ITERATIONS]
#
# Deterministic for a given build (libFuzzer seed 1). A crash, a sanitizer report or an input
# that runs longer than 60 s stops with a non-zero status; the input is kept in
# build-fuzz/artifacts/ (replay it: build-fuzz/bin/fuzz_NAME FILE). Built by clang++ with
# libFuzzer (Debian's clang and libclang-rt-14-dev; .ci/run installs them).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-20000}
build=$(realpath -m "${SUITE_FUZZ_BUILD:-build-fuzz}")  # absolute: the targets work in a folder of their own
targets=(fields tables dialogue_monoprod dialogue_monoprev dialogue_recipx dialogue_contspec)

echo "== fuzz: build ($build)"
mkdir -p "$build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DSUITE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DSUITE_NSRUN=OFF >"$build/fuzz-configure.log" 2>&1 || { cat "$build/fuzz-configure.log"; exit 1; }
cmake --build "$build" -j4 --target "${targets[@]/#/fuzz_}" >"$build/fuzz-build.log" 2>&1 ||
  { tail -n 40 "$build/fuzz-build.log"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

# Seeds. Fields: a pick byte and one line of a table. Tables: the kind byte (0 Legendre table,
# 1 stopping-power table, 2 mass table, 3 setup table, 4 contspec scratch file) and the file.
seed() {  # seed TARGET NAME BYTE FILE
  mkdir -p "$work/seeds-$1"
  { printf "\\$(printf '%03o' "$3")"; cat "$4"; } >"$work/seeds-$1/$2"
}
head -n 60 data/mass.tab >"$work/mass.tab"
seed tables leg 0 data/tpn.leg
seed tables leg-segments 0 data/lipn.leg
seed tables stp 1 data/tpn-t2.stp
seed tables mass 2 "$work/mass.tab"
seed tables setup 3 data/setyie.tab
seed tables setrec 3 data/setrec.tab
seed tables scratch 4 tests/replay/sessions/contspec-tdn-readme/expected/for001.dat
k=0
for f in data/tpn.leg data/mass.tab data/setyie.tab tests/replay/sessions/contspec-ddn/expected/for001.dat; do
  sed -n '2,5p' "$f" >"$work/lines"
  while IFS= read -r line; do
    printf '%s\n' "$line" >"$work/line"
    seed fields "line$k" $((k % 16)) "$work/line"
    k=$((k + 1))
  done <"$work/lines"
done
for prog in monoprod monoprev recipx contspec; do
  mkdir -p "$work/seeds-dialogue_$prog"
  for s in tests/replay/sessions/"$prog"-*; do
    cp "$s/keyboard.txt" "$work/seeds-dialogue_$prog/$(basename "$s")"
  done
done

status=0
for t in "${targets[@]}"; do
  max_len=512
  [ "$t" = tables ] && max_len=16384
  echo "== fuzz_$t: $runs inputs"
  mkdir -p "$work/corpus-$t"
  if ! "$build/bin/fuzz_$t" -runs="$runs" -seed=1 -max_len="$max_len" -timeout=60 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work/corpus-$t" "$work/seeds-$t" \
      >"$work/$t.log" 2>&1; then
    tail -n 60 "$work/$t.log"
    echo "== fuzz_$t FAILED (input kept in $build/artifacts/)"
    status=1
  else
    { grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$t.log" || true; } | tail -n 1
  fi
done
exit $status
