#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer), writes their seed corpora and fuzzes each entry point for
# FUZZ_SECONDS (default 60). A single allocation of 64 MiB or more counts as a
# failure: no input of at most 1 MiB may make the module allocate that much.
# FUZZ_TARGETS chooses the targets (default: gateway read_all round_trip
# arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-gateway read_all round_trip arguments}
build_dir=build-fuzz
mkdir -p "$build_dir"
CXX=clang++ cmake -S . -B "$build_dir" -DVARNESK_FUZZ=ON -DVARNESK_OCTAVE=OFF \
  -DVARNESK_SANITIZE=address,undefined -DVARNESK_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  > "$build_dir/configure.log" 2>&1 || { cat "$build_dir/configure.log"; exit 1; }
for target in $targets; do
  cmake --build "$build_dir" -j "$(nproc)" --target "fuzz_$target" make_seed_corpus
  corpus="$build_dir/corpus-$target"
  seeds="$build_dir/seeds-$target"
  mkdir -p "$corpus" "$seeds"
  "$build_dir/fuzz/make_seed_corpus" "$seeds" "$target"
  echo "== fuzzing $target for $seconds s"
  status=0
  # The writer's files go to memory where the system has a folder there.
  scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}" )/varnesk-fuzz.XXXXXX")
  TMPDIR=$scratch "$build_dir/fuzz/fuzz_$target" "$corpus" "$seeds" \
    -max_total_time="$seconds" -max_len=1048576 -malloc_limit_mb=64 -rss_limit_mb=2048 \
    -print_final_stats=1 -timeout=10 -artifact_prefix="$build_dir/" \
    > "$build_dir/fuzz-$target.log" 2>&1 || status=$?
  rm -rf "$scratch"
  grep -E "^(Done|stat::|==|SUMMARY|invariant)|ERROR" "$build_dir/fuzz-$target.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzzing $target failed (exit $status); the input is in $build_dir" >&2
    exit "$status"
  fi
done
