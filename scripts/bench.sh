#!/usr/bin/env bash
# Runs every benchmark, one step after another (`make bench` calls it once the core is built).
# Each step prints its own figures and its ratios against a reference measured in the same run;
# results and raw runs go under $BENCH_OUT. Benchmarks never fail on a number: the exit status
# only says whether every step ran. Steps need no display of their own: each starts private Xvfb
# servers and session buses.
#   BUILD_DIR (default build/core): the app's build, reconfigured here with -DQUILLFRAME_BENCH=ON
#   BENCH_OUT (default test-output/bench)
#   BENCH_ONLY="name words": run only the steps whose names contain one of these words
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
BUILD_DIR="${BUILD_DIR:-build/core}"
BENCH_OUT="${BENCH_OUT:-test-output/bench}"
export QUILLFRAME_BUILD_DIR="$BUILD_DIR"
mkdir -p "$BENCH_OUT"
failed_steps=()

selected() {
  [ -z "${BENCH_ONLY:-}" ] && return 0
  local word
  for word in $BENCH_ONLY; do
    case "$1" in *"$word"*) return 0 ;; esac
  done
  return 1
}

step() {
  local name="$1"
  shift
  selected "$name" || return 0
  echo
  echo "==> $name"
  "$@" || failed_steps+=("$name")
}

# Timing references and tools used only here: scrot (full-screen PNG), hyperfine (process timing)
# and flameshot (the overlay reference, run as a black box), on top of the project's own packages.
install_bench_packages() {
  scripts/install-deps.sh scrot hyperfine flameshot
}

build_bench_programs() {
  cmake -S . -B "$BUILD_DIR" -DQUILLFRAME_BENCH=ON >/dev/null && cmake --build "$BUILD_DIR" -j"$(nproc)"
}

probe_self_tests() {
  "$BUILD_DIR/bench/startup/quillframe-startup-probe" --self-test &&
    "$BUILD_DIR/bench/overlay/quillframe-overlay-probe" --self-test
}

png_encoders() {
  "$BUILD_DIR/bench/png_bench" --benchmark_filter='BM_QuillframePng|BM_QuillframePayload|BM_Libpng' \
    --benchmark_out="$BENCH_OUT/png_bench.json" --benchmark_out_format=json &&
    python3 bench/summarize-png-bench.py "$BENCH_OUT/png_bench.json"
}

capture_processes_vs_scrot() {
  BUILD_DIR="$BUILD_DIR" OUT="$BENCH_OUT" bench/capture-vs-scrot.sh
}

vite_node() {
  npx --no-install vite-node "$@"
}

startup_and_memory() {
  bench/startup/run-startup.sh "$BUILD_DIR/quillframe" "$BUILD_DIR/bench/startup/quillframe-startup-probe" \
    "$BUILD_DIR/bench/startup/quillframe-startup-reference" "$BENCH_OUT/startup"
}

echo "bench: machine load before the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
step "install the benchmark tools" install_bench_packages
step "build the benchmark programs" build_bench_programs
step "probe self-tests" probe_self_tests
step "PNG encoders: Quillframe against libpng" png_encoders
step "capture processes: qf-capture-once against scrot" capture_processes_vs_scrot
step "capture_full through the page against scrot" vite_node bench/capture-through-page.ts
step "memory after 1 and after 20 captures at 4K" vite_node bench/capture-memory.ts
step "trigger to overlay: Quillframe against flameshot" vite_node bench/overlay-vs-flameshot.ts
step "output: copy and history save against a file write" vite_node bench/output-copy-history.ts
step "canvas export and pen frames" vite_node bench/canvas-export.ts
step "text recognition: web view against native tesseract" vite_node bench/ocr-vs-tesseract.ts
step "text recognition: the first job of a page, cold and after the warm-up" vite_node bench/ocr-first-job.ts
step "QR scan after a 4K load" vite_node bench/qr-after-load.ts
step "8K capture from the overlay to the painted editor image" vite_node bench/large-capture-load.ts
step "sensitive-data detection over OCR words" vite_node bench/detection-tokens.ts
step "editor store commits" npx --no-install vitest bench --run --config bench/vitest.bench.config.ts
step "editor store history memory" vite_node bench/editor-store-memory.ts
step "start-up and memory: app against a bare web view" startup_and_memory
step "remote uploads: SFTP, FTPS and S3 against curl" env BUILD_DIR="$BUILD_DIR" bench/remote-upload-vs-curl.sh
step "image-host upload through plugin:http|fetch against curl" env BUILD_DIR="$BUILD_DIR" bench/fetch-vs-curl.sh

echo
echo "bench: machine load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "${#failed_steps[@]}" -gt 0 ]; then
  echo "bench: steps that did not run through: ${failed_steps[*]}"
  exit 1
fi
echo "bench: all steps ran; results in $BENCH_OUT"
