#!/bin/sh
# The console program against bench/yardstick.c, the same algorithm in plain
# C built in the same run (stdio, tables written in place): three workloads,
# each timed as alternating pairs of fresh processes (bench/alternate), the
# ratio of the median wall times binary-alloy / yardstick.
#   scripts/bench-yardstick.sh BUILD_DIR [PAIRS_SCALE]
# PAIRS_SCALE (1) multiplies the number of pairs of each workload.  The runs
# work in a folder under BENCH_DIR (default TMPDIR, else /tmp): the folder's
# file system decides what syncing the tables costs the program.
set -eu
build=$(cd "${1:-build}" && pwd)
scale=${2:-1}
scratch=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/binary-alloy-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/program" "$scratch/yardstick"

# The same answers first: every table byte for byte (printf's "%.6f" and the
# program's formatter agree on these values).
check_same() {
  printf '%s\n' "$1" > "$scratch/input.txt"
  (cd "$scratch/program" && "$build/binary-alloy" < ../input.txt > /dev/null 2>&1)
  (cd "$scratch/yardstick" && "$build/bench/yardstick" < ../input.txt > /dev/null 2>&1)
  for table in "$scratch/program/"*.txt; do
    cmp -s "$table" "$scratch/yardstick/$(basename "$table")" ||
      { echo "bench-yardstick: $(basename "$table") differs for '$1'" >&2; exit 1; }
  done
}

echo "wall time, ms: median (min-max) of each, ratio of the medians; processor time (user + system), ms: medians, ratio"
echo "workload                     binary-alloy              yardstick                 ratio   | cpu: program  yardstick  ratio"
run() {  # name, dialogue, pairs
  check_same "$2"
  printf '%s\n' "$2" > "$scratch/input.txt"
  "$build/bench/alternate" $(( $3 * scale )) "$scratch/input.txt" \
    "$scratch/program" "$build/binary-alloy" "$scratch/yardstick" "$build/bench/yardstick" |
    awk -v name="$1" '{ printf "%-28s %8.2f (%.2f-%.2f)  %8.2f (%.2f-%.2f)  %.3f  | %8.2f  %8.2f  %.3f\n", name, $1, $2, $3, $4, $5, $6, $7, $8, $9, $10 }'
}
run "sweep 0-3000 K by 1 K"               "1 2 0 3000 1"       5
run "one temperature, 1000 K"             "1 1 1000"           200
run "sweep 800-1500 K by 0.05 K"          "1 2 800 1500 0.05"  30
