#!/bin/sh
# Times binary-alloy-diagram, whole process, on the sample set from 800 to
# 1500 K in steps of 0.1 K (7001 temperatures) with hyperfine, and checks the
# mean against the budget of 0.1 s.  When the console program is built as
# well, times its sweep over the same temperatures for comparison.
#
#   programs/diagram/bench.sh [BUILD_FOLDER]      (default: build)
#   BUDGET=0.05 RUNS=50 programs/diagram/bench.sh build
set -eu

build=$(cd "${1:-build}" && pwd)
diagram="$build/binary-alloy-diagram"
console="$build/binary-alloy"
budget=${BUDGET:-0.1}
runs=${RUNS:-30}

if [ ! -x "$diagram" ]; then
  echo "bench-diagram: $diagram: not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

echo "binary-alloy-diagram, sample set, 800-1500 K at 0.1 K (7001 temperatures):"
hyperfine -N --warmup 3 --runs "$runs" --export-json diagram.json \
  "$diagram --from 800 --to 1500 --step 0.1 --out PhaseDiagram.txt"

if [ -x "$console" ]; then
  echo
  echo "binary-alloy, the console sweep over the same temperatures (menu 1, 2; 800 1500 0.1):"
  hyperfine --warmup 3 --runs "$runs" --export-json console.json \
    "printf '1 2 800 1500 0.1\\n' | '$console' > /dev/null"
fi

# The mean from hyperfine's JSON, without anything but awk.
mean() { awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); print $2; exit }' "$1"; }
diagram_mean=$(mean diagram.json)
echo
if [ -f console.json ]; then
  console_mean=$(mean console.json)
  awk -v d="$diagram_mean" -v c="$console_mean" 'BEGIN {
    printf "mean wall time: diagram %.1f ms, console sweep %.1f ms (ratio %.2f)\n", d * 1000, c * 1000, d / c }'
fi
if awk -v m="$diagram_mean" -v b="$budget" 'BEGIN { exit !(m < b) }'; then
  awk -v m="$diagram_mean" -v b="$budget" 'BEGIN { printf "OK: %.1f ms, under the budget of %g s\n", m * 1000, b }'
else
  awk -v m="$diagram_mean" -v b="$budget" 'BEGIN { printf "TOO SLOW: %.1f ms, over the budget of %g s\n", m * 1000, b }'
  exit 1
fi
