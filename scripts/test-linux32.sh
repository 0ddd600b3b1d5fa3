#!/usr/bin/env bash
# Builds the C++ suite for 32-bit Linux (g++ -m32) and runs it: glibc's POSIX
# file calls in a 32-bit process, named pipes included, which the Windows
# builds cannot reach. Prints each suite's result; fails when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
source scripts/cross-suites.sh
build_and_run_suites "linux-i386" "build-cross/linux-i386" "" \
  -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_C_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32
