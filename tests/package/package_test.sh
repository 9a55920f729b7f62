#!/bin/sh
# The installation: `cmake --install` under a temporary prefix puts the three
# programs, their manual pages, the example, the README and its guides where
# a Debian system expects them, the programs run from there, and the Debian
# package lists the same files.  Arguments: the build folder.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/usr" > /dev/null
expected="bin/binary-alloy bin/binary-alloy-plot bin/binary-alloy-diagram
share/man/man1/binary-alloy.1 share/man/man1/binary-alloy-plot.1 share/man/man1/binary-alloy-diagram.1
share/doc/binary-alloy/Input_Values.txt share/doc/binary-alloy/README.md
share/doc/binary-alloy/docs/design.md share/doc/binary-alloy/docs/diagram-pb-sn.png"
for file in $expected; do
  [ -f "$scratch/usr/$file" ] || fail "not installed: $file"
done
for program in binary-alloy binary-alloy-plot binary-alloy-diagram; do
  version=$("$scratch/usr/bin/$program" --version) || fail "$program --version failed"
  case $version in "$program "[0-9]*) ;; *) fail "$program --version printed '$version'" ;; esac
  if command -v man > /dev/null; then
    man -l "$scratch/usr/share/man/man1/$program.1" 2> "$scratch/man.err" | grep -q "^NAME" ||
      fail "$program.1 does not render"
    [ ! -s "$scratch/man.err" ] || fail "$program.1: $(head -1 "$scratch/man.err")"
  fi
done
# The Python module, when the build has it: installed beside the programs
# and working from there with Debian's Python.
if [ -d "$build/python/binary_alloy" ]; then
  init=$(find "$scratch/usr/lib" -path '*-packages/binary_alloy/__init__.py' | head -1)
  [ -n "$init" ] || fail "the Python module is not installed"
  site=$(dirname "$(dirname "$init")")
  PYTHONPATH="$site" /usr/bin/python3 -c '
import binary_alloy
assert binary_alloy.__file__.startswith("'"$site"'")
assert round(binary_alloy.RegularSolution().tangent(1000).x1, 6) == 0.426809
' || fail "the installed Python module does not work"
fi

# The installed program computes with the installed example file.
mkdir "$scratch/run"
cp "$scratch/usr/share/doc/binary-alloy/Input_Values.txt" "$scratch/run/"
(cd "$scratch/run" && printf '3 1 1000\n' | "$scratch/usr/bin/binary-alloy" > out.txt) || fail "file input run failed"
grep -q "^X1 = 0.426809$" "$scratch/run/out.txt" || fail "the example file does not give the sample results"

if command -v cpack > /dev/null && command -v dpkg-deb > /dev/null; then
  (cd "$build" && cpack -G DEB -B "$scratch/deb" > /dev/null) || fail "cpack failed"
  deb=$(ls "$scratch"/deb/*.deb)
  dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' > "$scratch/contents"
  for file in $expected; do
    grep -qx "usr/$file" "$scratch/contents" || fail "$file missing from $(basename "$deb")"
  done
  dpkg-deb -f "$deb" Package | grep -qx binary-alloy || fail "package name"
fi
echo "package test: passed"
