#!/bin/sh
# Whole-program benchmarks, timed with hyperfine in a scratch folder:
#
#   scripts/bench.sh WORKLOAD [BUILD_FOLDER]      (default: build)
#   BUDGET=0.05 RUNS=50 scripts/bench.sh diagram build
#
# WORKLOAD is one of
#   diagram      binary-alloy-diagram on the sample set from 800 to 1500 K in
#                steps of 0.1 K (7001 temperatures), beside the console
#                program's sweep over the same temperatures when it is built;
#                fails when the mean is not under BUDGET (0.1 s).
#   diagram-tdb  binary-alloy-diagram on a four-phase database system (Al-Zn
#                of tests/data/tdb with a bcc phase added,
#                bench/data/al_zn_bcc.part) from 300 to 1000 K in steps of
#                1 K (701 temperatures); fails when the mean is not under
#                BUDGET (0.1 s).
#   sublattices  binary-alloy-diagram on Cu-Mg with its five phases
#                (tests/data/tdb/cu_mg.tdb: the Laves phase Cu2Mg mixing on
#                two sublattices, found at every composition as the least
#                energy over its site fractions) from 700 to 1400 K in steps
#                of 1 K, side by side with the Al-Zn run of diagram-tdb
#                (one-sublattice solutions only) as the yardstick: both means
#                and their ratio against the aim of 0.2 s, which is not yet
#                met, so nothing fails.  Then Al-Ni from
#                ../shared/databases/alni_dupin_2001.tdb (beside the project
#                folder) with its ordered phases BCC_B2 and FCC_L12 (each
#                with its disordered part) over the same 701 temperatures,
#                when that file is there; when it is not, says so and times
#                the rest.
#   sweep        binary-alloy's cost per solver pass: the sample set swept
#                from 0 to 3000 K by 1 K (most temperatures unsolved), divided
#                by the number of passes the sweep makes, beside the same
#                solver calls with no dialogue, formatting or tables at all
#                (bench/sweep_passes): the difference is what reading,
#                formatting and writing cost.
# RUNS sets the number of timed runs (30, 3 for sublattices, 5 for sweep;
# ALNI_RUNS those of Al-Ni, 1).
set -eu

usage="usage: scripts/bench.sh diagram|diagram-tdb|sublattices|sweep [BUILD_FOLDER]"
workload=${1:-}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${2:-build}" && pwd)
diagram="$build/binary-alloy-diagram"
console="$build/binary-alloy"

# The program, or a message naming the workload when it is not built.
need() {
  if [ ! -x "$1" ]; then
    echo "bench $workload: $1: not built" >&2
    exit 1
  fi
}

# time_as NAME WARMUP RUNS COMMAND...: hyperfine's figures for the commands,
# and their means in NAME.json.
time_as() {
  name=$1 warmup=$2 count=$3
  shift 3
  hyperfine --warmup "$warmup" --runs "$count" --export-json "$name.json" "$@"
}

# The first mean of hyperfine's JSON, without anything but awk.
mean() { awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); print $2; exit }' "$1"; }

# Passes when the mean is under the budget, and says so either way.
within_budget() {
  if awk -v m="$1" -v b="$2" 'BEGIN { exit !(m < b) }'; then
    awk -v m="$1" -v b="$2" 'BEGIN { printf "OK: %.1f ms, under the budget of %g s\n", m * 1000, b }'
  else
    awk -v m="$1" -v b="$2" 'BEGIN { printf "TOO SLOW: %.1f ms, over the budget of %g s\n", m * 1000, b }'
    exit 1
  fi
}

# The four-phase Al-Zn database: the fixture with a bcc phase added.
al_zn_bcc() { cat "$root/tests/data/tdb/al_zn.tdb" "$root/bench/data/al_zn_bcc.part" > al_zn_bcc.tdb; }
ALZN="--tdb al_zn_bcc.tdb --components AL,ZN --from 300 --to 1000 --step 1 --out AlZn.txt"

case "$workload" in
  diagram | diagram-tdb | sublattices) need "$diagram" ;;
  sweep) need "$console" && need "$build/bench/sweep_passes" ;;
  *)
    echo "$usage" >&2
    exit 2
    ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

case "$workload" in
  diagram)
    runs=${RUNS:-30}
    echo "binary-alloy-diagram, sample set, 800-1500 K at 0.1 K (7001 temperatures):"
    time_as diagram 3 "$runs" -N "$diagram --from 800 --to 1500 --step 0.1 --out PhaseDiagram.txt"
    if [ -x "$console" ]; then
      echo
      echo "binary-alloy, the console sweep over the same temperatures (menu 1, 2; 800 1500 0.1):"
      time_as console 3 "$runs" "printf '1 2 800 1500 0.1\\n' | '$console' > /dev/null"
    fi
    echo
    if [ -f console.json ]; then
      awk -v d="$(mean diagram.json)" -v c="$(mean console.json)" 'BEGIN {
        printf "mean wall time: diagram %.1f ms, console sweep %.1f ms (ratio %.2f)\n", d * 1000, c * 1000, d / c }'
    fi
    within_budget "$(mean diagram.json)" "${BUDGET:-0.1}"
    ;;
  diagram-tdb)
    al_zn_bcc
    echo "binary-alloy-diagram, Al-Zn with LIQUID, FCC_A1, HCP_A3, BCC_A2, 300-1000 K at 1 K (701 temperatures):"
    time_as diagram 3 "${RUNS:-30}" -N "$diagram $ALZN"
    within_budget "$(mean diagram.json)" "${BUDGET:-0.1}"
    ;;
  sublattices)
    al_zn_bcc
    cp "$root/tests/data/tdb/cu_mg.tdb" cu_mg.tdb
    runs=${RUNS:-3}
    echo "binary-alloy-diagram, Cu-Mg with LIQUID, FCC_A1, HCP_A3, CU2MG (two sublattices), CUMG2, 700-1400 K at 1 K,"
    echo "beside Al-Zn with LIQUID, FCC_A1, HCP_A3, BCC_A2, 300-1000 K at 1 K (701 temperatures each):"
    time_as cumg 1 "$runs" -N "$diagram --tdb cu_mg.tdb --components CU,MG --from 700 --to 1400 --step 1 --out CuMg.txt"
    time_as alzn 1 "$runs" -N "$diagram $ALZN"
    awk -v c="$(mean cumg.json)" -v a="$(mean alzn.json)" 'BEGIN {
      printf "Cu-Mg: %.0f ms (%.1f times the Al-Zn yardstick of %.1f ms); the aim is 200 ms\n", c * 1000, c / a, a * 1000 }'
    alni="$(cd "$root/.." && pwd)/shared/databases/alni_dupin_2001.tdb"
    if [ -f "$alni" ]; then
      echo
      echo "binary-alloy-diagram, Al-Ni ($alni) with LIQUID, AL3NI1, AL3NI2, AL3NI5,"
      echo "BCC_B2 and FCC_L12 with their disordered parts, 700-1400 K at 1 K (701 temperatures):"
      time_as alni 0 "${ALNI_RUNS:-1}" -N "$diagram --tdb $alni --components AL,NI --from 700 --to 1400 --step 1 --out AlNi.txt"
      awk -v n="$(mean alni.json)" -v a="$(mean alzn.json)" 'BEGIN {
        printf "Al-Ni: %.0f ms (%.1f times the Al-Zn yardstick); the aim is 200 ms\n", n * 1000, n / a }'
    else
      echo
      echo "Al-Ni not timed: $alni is not there (the public databases are kept beside the project, not in it)"
    fi
    ;;
  sweep)
    printf '1 2 0 3000 1\n' > dialogue.txt
    passes=$("$build/bench/sweep_passes" 0 3000 1)
    echo "sweep 0-3000 K by 1 K: $passes"
    count=$(echo "$passes" | sed 's/.* \([0-9]*\) passes/\1/')
    runs=${RUNS:-5}
    time_as timing 1 "$runs" "$console < dialogue.txt > /dev/null" "$build/bench/sweep_passes 0 3000 1" > /dev/null
    sed -n 's/.*"mean": *\([0-9.e+-]*\).*/\1/p' timing.json | {
      read -r program
      read -r solver_only
      awk -v p="$program" -v s="$solver_only" -v n="$count" -v r="$runs" 'BEGIN {
        printf "whole program:       %.3f s mean of %d runs, %.1f ns per solver pass\n", p, r, p * 1e9 / n
        printf "solver calls alone:  %.3f s mean of %d runs, %.1f ns per solver pass\n", s, r, s * 1e9 / n }'
    }
    ;;
esac
