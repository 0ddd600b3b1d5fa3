#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), tests and benchmarks
# included. Extra arguments go to cmake, after (and so over) those.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
mkdir -p "$build_dir"
cmake -S . -B "$build_dir" -DVARNESK_WERROR=ON -DVARNESK_TESTS=ON -DVARNESK_BENCH=ON "$@" \
  > "$build_dir/configure.log" 2>&1 || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" -j "$(nproc)"
