#!/usr/bin/env bash
# Cross-builds the C++ suite for 64- and 32-bit Windows with mingw-w64 and runs
# it under Wine. Prints each suite's result; fails when any test fails.
# WINDOWS_ARCHES chooses the platforms (default: x86_64 i686).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/cross-suites.sh
arches=${WINDOWS_ARCHES:-x86_64 i686}

export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-varnesk}
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the Wine prefix $WINEPREFIX"
  wineboot --init > /dev/null 2>&1 || true
  wineserver -w || true
fi
# One Wine server for every suite: a server that exits between two programs
# can drop the next one's connection.
wineserver -p
trap 'wineserver -k 2> /dev/null || true' EXIT

status=0
for arch in $arches; do
  build_and_run_suites "windows-$arch" "build-cross/windows-$arch" wine \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/tests/windows/mingw-w64.cmake" \
    -DVARNESK_WINDOWS_ARCH="$arch" || status=1
done
exit $status
