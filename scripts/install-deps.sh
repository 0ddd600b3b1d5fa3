#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, from Debian's packages.
# Skips what is installed; updates the package lists once, only when needed.
set -euo pipefail

# gnuplot, its fonts and ghostscript let the examples draw PNG files without a display.
# mingw-w64 and Wine build and run the C++ suite for 64- and 32-bit Windows;
# g++-multilib builds it for 32-bit Linux; octave-parallel runs the parallel examples;
# CLI11 parses the command-line tool's options; time and python3 measure and
# decode the tool's output in its tests.
packages=(g++ cmake make octave-dev libvigraimpex-dev googletest libgtest-dev
          libbenchmark-dev clang-format clang libclang-rt-14-dev
          gnuplot-nox fonts-freefont-otf ghostscript
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386
          g++-multilib octave-parallel libcli11-dev time python3)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# wine32 is an i386 package: the architecture must be known before the lists update.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
