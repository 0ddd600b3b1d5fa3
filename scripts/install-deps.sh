#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, from Debian's packages.
# Skips what is installed; updates the package lists once, only when needed.
set -euo pipefail

# gnuplot, its fonts and ghostscript let the examples draw PNG files without a display.
packages=(g++ cmake make octave-dev libvigraimpex-dev googletest libgtest-dev
          libbenchmark-dev clang-format clang libclang-rt-14-dev
          gnuplot-nox fonts-freefont-otf ghostscript)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
