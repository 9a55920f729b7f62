#!/bin/sh
# Installs, from Debian's packages, what this machine lacks for one kind of
# work, and does nothing when everything is present.
#
#   scripts/setup.sh GROUP...
#
#   program   a C++ compiler, CMake and make: enough for `make run`
#   tools     + CLI11 (binary-alloy-diagram) and gnuplot (the pictures)
#   python    program + pybind11, NumPy and the headers of Debian's Python 3:
#             the Python module (`make python`)
#   test      tools + python + GoogleTest, and what the module's tests use:
#             pytest, matplotlib, pandas, dask.distributed
#   plot      program + gnuplot
#   sanitize  test + clang and its sanitizer runtime, Google Benchmark
#   fuzz      program + clang and libFuzzer
#   bench     tools + Google Benchmark and hyperfine
#   bench-python  python + dask.distributed: the benchmark of map_many
set -eu

need=""
have_command() { command -v "$1" >/dev/null 2>&1; }
have_package() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
want_command() { have_command "$1" || need="$need $2"; }
want_package() { have_package "$1" || need="$need $1"; }

program() {
  want_command c++ g++
  want_command cmake cmake
  want_command make make
}
tools() { program; want_package libcli11-dev; want_command gnuplot gnuplot-nox; }
# Debian's python3 (/usr/bin/python3), whatever python3 comes first on PATH.
python_group() {
  program
  want_package python3-dev
  want_package pybind11-dev
  want_package python3-pybind11
  want_package python3-numpy
}
test_group() {
  tools
  python_group
  want_package libgtest-dev
  for p in python3-pytest python3-matplotlib python3-pandas python3-distributed; do want_package $p; done
}

# clang's runtime (libFuzzer, the sanitizers) comes in a package named after
# the version of clang: libclang-rt-14-dev for clang 14.
clang_runtime_missing() {
  have_command clang++ && [ ! -f "$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a)" ]
}
clang_runtime_package() { echo "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"; }
clang_group() {
  want_command clang++ clang
  wants_clang=yes
}

wants_clang=no
[ $# -gt 0 ] || { echo "usage: scripts/setup.sh program|tools|python|test|plot|sanitize|fuzz|bench|bench-python..." >&2; exit 2; }
for group in "$@"; do
  case $group in
    program) program ;;
    tools) tools ;;
    python) python_group ;;
    test) test_group ;;
    plot) program; want_command gnuplot gnuplot-nox ;;
    sanitize) test_group; clang_group; want_package libbenchmark-dev ;;
    fuzz) program; clang_group ;;
    bench) tools; want_package libbenchmark-dev; want_command hyperfine hyperfine ;;
    bench-python) python_group; want_package python3-distributed ;;
    *) echo "scripts/setup.sh: unknown group $group" >&2; exit 2 ;;
  esac
done
runtime_missing() { [ "$wants_clang" = yes ] && clang_runtime_missing; }
[ -n "$need" ] || runtime_missing || exit 0

if ! have_command apt-get; then
  runtime_missing && need="$need clang-runtime(libFuzzer)"
  echo "setup: please install$need (this script knows only Debian's apt-get)" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
install() {
  echo "setup: installing $*" >&2
  $sudo apt-get install -y -q "$@" >/dev/null 2>&1 || {
    $sudo apt-get update -q >/dev/null
    $sudo apt-get install -y -q "$@" >/dev/null
  }
}
# shellcheck disable=SC2086
[ -z "$need" ] || install $need
# Only now is the version of clang known.
if runtime_missing; then install "$(clang_runtime_package)"; fi
