# Sourced by the cross-platform test scripts: builds the C++ suite (streams,
# records, the gateway and the whole-file reader through our test host) for
# one platform and runs each of its programs, printing one line per suite:
# passed, FAILED, or skipped when no test of the suite ran.
# GoogleTest is compiled from Debian's source with the same compiler.

suites=(unit_tests read_all_tests large_file_tests pipe_tests tool_tests)

# VIGRA is headers only; a cross compiler sees them through a folder that
# holds nothing but vigra/, never the host C library's headers beside it.
vigra_only_include() {
  local dir=build-cross/vigra-include
  mkdir -p "$dir"
  ln -sfn /usr/include/vigra "$dir/vigra"
  echo "$(pwd)/$dir"
}

# CLI11 (the tool's options), headers only too, the same way.
cli11_only_include() {
  local dir=build-cross/cli11-include
  mkdir -p "$dir"
  ln -sfn /usr/include/CLI "$dir/CLI"
  echo "$(pwd)/$dir"
}

# Runs one suite; suite_status is its exit code. A run that ended before the
# test program said anything (the emulator itself failed) is run once more.
run_suite() {
  local runner=$1 program=$2 log=$3
  suite_status=0
  $runner "$program" --gtest_brief=1 > "$log" 2>&1 || suite_status=$?
  if [ "$suite_status" -ne 0 ] && ! grep -q '^\[==========\]' "$log"; then
    echo "(the suite did not start: $(head -c 200 "$log" | tr '\n' ' '); running it again)"
    suite_status=0
    $runner "$program" --gtest_brief=1 > "$log" 2>&1 || suite_status=$?
  fi
}

# build_and_run_suites LABEL BUILD_DIR RUNNER [CMAKE ARGUMENTS...]
# RUNNER runs a test program ("wine", or "" to run it directly). Returns
# non-zero when any suite failed.
build_and_run_suites() {
  local label=$1 build_dir=$2 runner=$3
  shift 3
  mkdir -p "$build_dir"
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DVARNESK_WERROR=ON \
    -DVARNESK_OCTAVE=OFF -DVARNESK_BENCH=OFF -DVARNESK_GTEST_SOURCE=/usr/src/googletest \
    -DVIGRA_INCLUDE_DIR="$(vigra_only_include)" -DCLI11_INCLUDE_DIR="$(cli11_only_include)" \
    "$@" > "$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; return 1; }
  cmake --build "$build_dir" -j "$(nproc)" --target "${suites[@]}" varnesk \
    > "$build_dir/build.log" 2>&1 ||
    { cat "$build_dir/build.log"; return 1; }
  local status=0 suite program start result seconds summary
  for suite in "${suites[@]}"; do
    program=$build_dir/tests/$suite
    [ -f "$program.exe" ] && program=$program.exe
    start=$(date +%s%N)
    run_suite "$runner" "$program" "$build_dir/$suite.log"
    if [ "$suite_status" -eq 0 ] && ! grep -qE '^\[  PASSED  \] [1-9]' "$build_dir/$suite.log"; then
      result=skipped  # no test of it ran here (each was skipped, or there is none)
    elif [ "$suite_status" -eq 0 ]; then
      result=passed
    else
      result=FAILED
      status=1
      cat "$build_dir/$suite.log"
    fi
    seconds=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { print (b - a) / 1e9 }')
    summary=$(grep -E '^\[ +(PASSED|FAILED|SKIPPED) +\]' "$build_dir/$suite.log" | tr -s ' ' |
              tr '\n' ' ')
    printf '%-15s %-17s %s in %5.1f s: %s\n' "$label" "$suite" "$result" "$seconds" "$summary"
  done
  return $status
}
