#!/usr/bin/env bash
# Cross-builds the C++ suite for 64- and 32-bit Windows with mingw-w64 and runs
# it under Wine. Prints each suite's result; fails when any test fails.
# WINDOWS_ARCHES chooses the platforms (default: x86_64 i686).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
source scripts/cross-suites.sh
arches=${WINDOWS_ARCHES:-x86_64 i686}

# The Wine prefix lives in the build folder (WINEPREFIX chooses another). A
# run holds the prefix's lock from start to end, so the server it stops at
# the end is its own: another run on the same prefix waits for it.
export WINEPREFIX=${WINEPREFIX:-$(pwd)/build-cross/wine-prefix}
export WINEDEBUG=-all
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9> "$WINEPREFIX.lock"
if ! flock -n 9; then
  echo "== waiting for another run on the Wine prefix $WINEPREFIX"
  flock 9
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== making the Wine prefix $WINEPREFIX"
  wineboot --init > /dev/null 2>&1 || true
  wineserver -w || true
fi
# One Wine server for every suite: a server that exits between two programs
# can drop the next one's connection.
wineserver -p
trap 'WINEPREFIX="$WINEPREFIX" wineserver -k 2> /dev/null || true' EXIT

status=0
for arch in $arches; do
  build_and_run_suites "windows-$arch" "build-cross/windows-$arch" wine \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/tests/windows/mingw-w64.cmake" \
    -DVARNESK_WINDOWS_ARCH="$arch" || status=1
done
exit $status
