#!/bin/sh
# Whole-program cost per solver pass: the sample set swept from 0 to 3000 K by
# 1 K (most temperatures unsolved), timed with hyperfine and divided by the
# number of passes the sweep makes.  Beside it, the same solver calls with no
# dialogue, formatting or tables at all (bench/sweep_passes), so the
# difference is what reading, formatting and writing cost.
#   scripts/bench-sweep.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '1 2 0 3000 1\n' > dialogue.txt

passes=$("$build/bench/sweep_passes" 0 3000 1)
echo "sweep 0-3000 K by 1 K: $passes"
count=$(echo "$passes" | sed 's/.* \([0-9]*\) passes/\1/')
hyperfine --warmup 1 --runs 5 --export-json timing.json \
  "$build/binary-alloy < dialogue.txt > /dev/null" \
  "$build/bench/sweep_passes 0 3000 1" >/dev/null
sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' timing.json | {
  read -r program
  read -r solver_only
  awk -v p="$program" -v s="$solver_only" -v n="$count" 'BEGIN {
    printf "whole program:       %.3f s mean of 5 runs, %.1f ns per solver pass\n", p, p * 1e9 / n
    printf "solver calls alone:  %.3f s mean of 5 runs, %.1f ns per solver pass\n", s, s * 1e9 / n }'
}
