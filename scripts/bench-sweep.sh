#!/bin/sh
# Whole-program cost per solver pass: the sample set swept from 0 to 3000 K by
# 1 K (most temperatures unsolved), timed with hyperfine, divided by the number
# of passes the sweep makes.
#   scripts/bench-sweep.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
printf '1 2 0 3000 1\n' > dialogue.txt

passes=$("$build/bench/sweep_passes" 0 3000 1)
echo "sweep 0-3000 K by 1 K: $passes"
hyperfine --warmup 1 --runs 5 --export-json timing.json \
  "$build/binary-alloy < dialogue.txt > /dev/null" >/dev/null
mean=$(sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' timing.json | head -n 1)
count=$(echo "$passes" | sed 's/.* \([0-9]*\) passes/\1/')
awk -v m="$mean" -v n="$count" 'BEGIN {
  printf "whole program: %.3f s mean of 5 runs, %.1f ns per solver pass\n", m, m * 1e9 / n }'
