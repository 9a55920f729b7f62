#!/bin/sh
# Times binary-alloy-diagram, whole process, on Cu-Mg with its five phases
# (tests/data/tdb/cu_mg.tdb: the Laves phase Cu2Mg mixing on two
# sublattices, found at every composition as the least energy over its site
# fractions) from 700 to 1400 K in steps of 1 K (701 temperatures), side by
# side with the four-phase Al-Zn run of bench_tdb.sh (one-sublattice
# solutions only) as the yardstick.  Prints both means and their ratio
# against the aim of 0.2 s; the aim is not yet met, so nothing fails here.
#
#   programs/diagram/bench_sublattices.sh [BUILD_FOLDER]      (default: build)
#   RUNS=3 programs/diagram/bench_sublattices.sh build
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
diagram="$build/binary-alloy-diagram"
runs=${RUNS:-3}

if [ ! -x "$diagram" ]; then
  echo "bench-sublattices: $diagram: not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cat "$root/tests/data/tdb/al_zn.tdb" "$root/bench/data/al_zn_bcc.part" > "$work/al_zn_bcc.tdb"
cp "$root/tests/data/tdb/cu_mg.tdb" "$work/cu_mg.tdb"
cd "$work"

cumg="$diagram --tdb cu_mg.tdb --components CU,MG --from 700 --to 1400 --step 1 --out CuMg.txt"
alzn="$diagram --tdb al_zn_bcc.tdb --components AL,ZN --from 300 --to 1000 --step 1 --out AlZn.txt"
echo "binary-alloy-diagram, Cu-Mg with LIQUID, FCC_A1, HCP_A3, CU2MG (two sublattices), CUMG2, 700-1400 K at 1 K,"
echo "beside Al-Zn with LIQUID, FCC_A1, HCP_A3, BCC_A2, 300-1000 K at 1 K (701 temperatures each):"
hyperfine -N --warmup 1 --runs "$runs" --export-json cumg.json "$cumg"
hyperfine -N --warmup 1 --runs "$runs" --export-json alzn.json "$alzn"
mean() { awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); print $2; exit }' "$1"; }
awk -v c="$(mean cumg.json)" -v a="$(mean alzn.json)" 'BEGIN {
  printf "Cu-Mg: %.0f ms (%.1f times the Al-Zn yardstick of %.1f ms); the aim is 200 ms\n", c * 1000, c / a, a * 1000 }'
