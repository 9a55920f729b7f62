#!/bin/sh
# Times binary-alloy-diagram, whole process, on a four-phase database system
# (Al-Zn of tests/data/tdb with a bcc phase added, bench/data/al_zn_bcc.part)
# from 300 to 1000 K in steps of 1 K (701 temperatures) with hyperfine, and
# checks the mean against the budget of 0.1 s.
#
#   programs/diagram/bench_tdb.sh [BUILD_FOLDER]      (default: build)
#   BUDGET=0.05 RUNS=50 programs/diagram/bench_tdb.sh build
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
diagram="$build/binary-alloy-diagram"
budget=${BUDGET:-0.1}
runs=${RUNS:-30}

if [ ! -x "$diagram" ]; then
  echo "bench-diagram-tdb: $diagram: not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cat "$root/tests/data/tdb/al_zn.tdb" "$root/bench/data/al_zn_bcc.part" > "$work/al_zn_bcc.tdb"
cd "$work"

command="$diagram --tdb al_zn_bcc.tdb --components AL,ZN --from 300 --to 1000 --step 1 --out AlZn.txt"
echo "binary-alloy-diagram, Al-Zn with LIQUID, FCC_A1, HCP_A3, BCC_A2, 300-1000 K at 1 K (701 temperatures):"
hyperfine -N --warmup 3 --runs "$runs" --export-json diagram.json "$command"

# The mean from hyperfine's JSON, without anything but awk.
mean=$(awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); print $2; exit }' diagram.json)
if awk -v m="$mean" -v b="$budget" 'BEGIN { exit !(m < b) }'; then
  awk -v m="$mean" -v b="$budget" 'BEGIN { printf "OK: %.1f ms, under the budget of %g s\n", m * 1000, b }'
else
  awk -v m="$mean" -v b="$budget" 'BEGIN { printf "TOO SLOW: %.1f ms, over the budget of %g s\n", m * 1000, b }'
  exit 1
fi
