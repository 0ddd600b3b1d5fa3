#!/usr/bin/env bash
# Installs, builds with warnings as errors and runs every test: the C++ suite
# through our test host and the end-to-end tests in Octave.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
