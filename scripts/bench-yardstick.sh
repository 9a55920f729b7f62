#!/bin/sh
# The console program against bench/yardstick.c, the same algorithm in plain
# C built in the same run, twice: yardstick-durable replaces each table as
# binary-alloy does (written beside, synced, renamed), yardstick writes them
# in place and never syncs.  Three workloads, each timed as rounds of fresh
# processes taking turns (bench/alternate); the ratios of the median wall
# times, binary-alloy / each yardstick.
#   scripts/bench-yardstick.sh BUILD_DIR [ROUNDS_SCALE]
# ROUNDS_SCALE (1) multiplies the number of rounds of each workload.  The runs
# work in folders under BENCH_DIR (default TMPDIR, else /tmp): the folder's
# file system decides what syncing the tables costs.
set -eu
build=$(cd "${1:-build}" && pwd)
scale=${2:-1}
scratch=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/binary-alloy-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/binary-alloy" "$scratch/yardstick-durable" "$scratch/yardstick"

# The same answers first: every table byte for byte (printf's "%.6f" and the
# program's formatter agree on these values).
check_same() {
  printf '%s\n' "$1" > "$scratch/input.txt"
  (cd "$scratch/binary-alloy" && "$build/binary-alloy" < ../input.txt > /dev/null 2>&1)
  for other in yardstick-durable yardstick; do
    (cd "$scratch/$other" && "$build/bench/$other" < ../input.txt > /dev/null 2>&1)
    for table in "$scratch/binary-alloy/"*.txt; do
      cmp -s "$table" "$scratch/$other/$(basename "$table")" ||
        { echo "bench-yardstick: $(basename "$table") of $other differs for '$1'" >&2; exit 1; }
    done
  done
}

echo "wall time, ms: median (min-max) of each, ratio of the medians; processor time (user + system), ms: medians"
echo "workload                     binary-alloy           yardstick-durable      ratio  | yardstick (no sync)    ratio  | cpu: program  durable  no sync"
run() {  # name, dialogue, rounds
  check_same "$2"
  printf '%s\n' "$2" > "$scratch/input.txt"
  "$build/bench/alternate" $(( $3 * scale )) "$scratch/input.txt" \
    "$scratch/binary-alloy" "$build/binary-alloy" "$scratch/yardstick-durable" "$build/bench/yardstick-durable" \
    "$scratch/yardstick" "$build/bench/yardstick" |
    awk -v name="$1" '{ m[NR] = $1; lo[NR] = $2; hi[NR] = $3; cpu[NR] = $4 }
      END { printf "%-28s %7.2f (%.2f-%.2f)  %7.2f (%.2f-%.2f)  %.3f  | %7.2f (%.2f-%.2f)  %.3f  | %7.2f  %7.2f  %7.2f\n",
                   name, m[1], lo[1], hi[1], m[2], lo[2], hi[2], m[1] / m[2], m[3], lo[3], hi[3], m[1] / m[3],
                   cpu[1], cpu[2], cpu[3] }'
}
run "sweep 0-3000 K by 1 K"               "1 2 0 3000 1"       5
run "one temperature, 1000 K"             "1 1 1000"           200
run "sweep 800-1500 K by 0.05 K"          "1 2 800 1500 0.05"  30
