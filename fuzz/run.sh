#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD (`make fuzz` builds them) for SECONDS
# seconds each (default 60) on copies of their committed seed corpora, so the
# tree stays clean; all at once, sharing the cores, unless JOBS limits how
# many run at a time.  Exits
# non-zero when any target finds a crash, a hang or a failed check; the input
# that did it is kept in BUILD/fuzz-artifacts/<target>/ and the log in
# BUILD/fuzz-logs/.  An input that takes more than INPUT_SECONDS (3) is a
# finding too: the slowest legitimate one (a dialogue with 12 unsolved
# temperatures) takes a few hundredths of a second under the sanitizers.
#
#   fuzz/run.sh BUILD [SECONDS] [TARGET...]     TARGET: number_reader parameter_file dialogue tdb_reader diagram_program
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || { echo "usage: fuzz/run.sh BUILD [SECONDS] [TARGET...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=${2:-60}
input_seconds=${INPUT_SECONDS:-3}
shift $(( $# < 2 ? $# : 2 ))
if [ $# -gt 0 ]; then targets=("$@"); else targets=(number_reader parameter_file dialogue tdb_reader diagram_program); fi
jobs=${JOBS:-${#targets[@]}}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/binary-alloy-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/fuzz-logs"

# One target: its options, a copy of its corpus, the run and a one-line report.
fuzz_one() {
  local target=$1 max_len
  # A typed dialogue or a file is at most a few hundred bytes; a long text
  # exercises the reader's buffer.
  case $target in
    number_reader) max_len=8192 ;;
    parameter_file) max_len=1024 ;;
    dialogue) max_len=256 ;;
    tdb_reader | diagram_program) max_len=4096 ;;
    *) echo "fuzz: unknown target $target" >&2; return 2 ;;
  esac
  local exe="$build/fuzz_$target"
  [ -x "$exe" ] || { echo "fuzz: $exe is not built (make fuzz builds it)" >&2; return 2; }
  local corpus="$scratch/corpus-$target" artifacts="$build/fuzz-artifacts/$target"
  local log="$build/fuzz-logs/$target.log"
  mkdir -p "$corpus" "$scratch/work-$target" "$artifacts"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"
  # A target's own dictionary when it has one (the TDB words), else the numbers'.
  local dict="$root/fuzz/numbers.dict"
  [ -f "$root/fuzz/$target.dict" ] && dict="$root/fuzz/$target.dict"
  local status=0
  FUZZ_SCRATCH="$scratch/work-$target" "$exe" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout="$input_seconds" -rss_limit_mb=2048 \
    -dict="$dict" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?
  local runs speed
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "fuzz: $target: ${runs:-?} runs in ${seconds}s, ${speed:-?} exec/s, exit $status"
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    ls -t "$artifacts/" | head -n 3 | sed "s|^|fuzz: kept $artifacts/|" >&2
  fi
  return "$status"
}

echo "fuzz: ${targets[*]} for ${seconds}s each, $jobs at a time"
declare -A running=()
failed=""
finish_one() {
  local pid
  wait -n -p pid "${!running[@]}" || failed="$failed ${running[$pid]}"
  unset "running[$pid]"
}
for target in "${targets[@]}"; do
  while [ "${#running[@]}" -ge "$jobs" ]; do finish_one; done
  fuzz_one "$target" &
  running[$!]=$target
done
while [ "${#running[@]}" -gt 0 ]; do finish_one; done

if [ -n "$failed" ]; then
  echo "fuzz: FAILED:$failed" >&2
  exit 1
fi
