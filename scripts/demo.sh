#!/usr/bin/env bash
# Installs what the demo needs, builds the module and the command-line tool
# (no tests, benchmarks, fuzzers or Python module) and runs the demo in
# Octave: it writes the examples' small sample record files and reads them
# back the way a script would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh demo
bash scripts/build.sh -DVARNESK_TESTS=OFF -DVARNESK_BENCH=OFF -DVARNESK_FUZZ=OFF -DVARNESK_PYTHON=OFF
octave-cli --norc --no-history --no-window-system --quiet --eval \
  "addpath('$(pwd)/build'); addpath('$(pwd)/examples'); varnesk_demo"
