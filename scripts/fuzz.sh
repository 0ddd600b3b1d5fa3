#!/usr/bin/env bash
# Builds the gateway fuzzer with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, libFuzzer), writes the seed corpus and fuzzes for FUZZ_SECONDS
# (default 60). A single allocation of 64 MiB or more counts as a failure:
# no input of at most 1 MiB may make the module allocate that much.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${FUZZ_SECONDS:-60}
build_dir=build-fuzz
mkdir -p "$build_dir"
CXX=clang++ cmake -S . -B "$build_dir" -DVARNESK_FUZZ=ON -DVARNESK_OCTAVE=OFF \
  -DVARNESK_SANITIZE=address,undefined -DVARNESK_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  > "$build_dir/configure.log" 2>&1 || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" -j "$(nproc)" --target fuzz_gateway make_seed_corpus
corpus="$build_dir/corpus"
mkdir -p "$corpus" "$build_dir/seeds"
"$build_dir/fuzz/make_seed_corpus" "$build_dir/seeds"
jobs=${FUZZ_JOBS:-1}
"$build_dir/fuzz/fuzz_gateway" "$corpus" "$build_dir/seeds" \
  -max_total_time="$seconds" -max_len=1048576 -malloc_limit_mb=64 -rss_limit_mb=2048 \
  -print_final_stats=1 -timeout=10 -jobs="$jobs" -workers="$jobs" 2>&1 | tail -n 25
