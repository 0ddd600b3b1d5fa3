#!/usr/bin/env bash
# Installs, builds with warnings as errors and runs every test: the C++ suite
# through our test host, the end-to-end tests in Octave, the C++ suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing
# run of the gateway (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

echo "== build and test"
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== the C++ suite under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR=build-asan bash scripts/build.sh -DVARNESK_SANITIZE=address,undefined \
  -DVARNESK_OCTAVE=OFF
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

echo "== fuzzing both entry points"
FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash scripts/fuzz.sh
