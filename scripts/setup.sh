#!/bin/sh
# Installs, from Debian's packages, whatever this machine lacks for building,
# testing and plotting.  Does nothing when everything is present.
set -eu

need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for pkg in cmake g++ make libgtest-dev libbenchmark-dev gnuplot-nox libcli11-dev hyperfine clang libclang-rt-14-dev; do
  have_pkg "$pkg" || need="$need $pkg"
done
[ -z "$need" ] && exit 0

echo "setup: installing$need" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y -q $need >/dev/null 2>&1 || {
  $sudo apt-get update -q >/dev/null
  $sudo apt-get install -y -q $need >/dev/null
}
