#!/usr/bin/env bash
# Runs the benchmarks, one step after another (`make bench` calls it once the core is built).
# Each step prints its own figures; results and raw runs go under $BENCH_OUT. Benchmarks compare
# against a reference measured in the same run and never fail on a number: the exit status only
# says whether every step ran.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD_DIR="${BUILD_DIR:-build/core}"
BENCH_OUT="${BENCH_OUT:-test-output/bench}"
failed_steps=()

step() {
  local name="$1"
  shift
  echo
  echo "==> $name"
  "$@" || failed_steps+=("$name")
}

build_bench_programs() {
  cmake -S . -B "$BUILD_DIR" -DQUILLFRAME_BENCH=ON >/dev/null && cmake --build "$BUILD_DIR" -j"$(nproc)"
}

probe="$BUILD_DIR/bench/startup/quillframe-startup-probe"

startup_probe_self_test() {
  "$probe" --self-test
}

startup_and_memory() {
  bench/startup/run-startup.sh "$BUILD_DIR/quillframe" "$probe" \
    "$BUILD_DIR/bench/startup/quillframe-startup-reference" "$BENCH_OUT/startup"
}

step "build the benchmark programs" build_bench_programs || true
step "start-up probe self-test" startup_probe_self_test
step "start-up and memory: app against a bare web view" startup_and_memory

echo
if [ "${#failed_steps[@]}" -gt 0 ]; then
  echo "bench: steps that did not run through: ${failed_steps[*]}"
  exit 1
fi
echo "bench: all steps ran; results in $BENCH_OUT"
