#!/usr/bin/env bash
# Installs, builds the module and runs the demo in Octave: it writes a small
# sample record file and reads it back the way a script would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
octave-cli --norc --no-history --no-window-system --quiet --eval \
  "addpath('$(pwd)/build'); addpath('$(pwd)/examples'); varnesk_demo"
