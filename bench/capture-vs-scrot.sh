#!/usr/bin/env bash
# Whole-desktop capture to a PNG on Xvfb at 1920x1080 and 3840x2160, Quillframe against scrot in
# the same run:
#   - one process per capture, as a screenshot tool runs: qf-capture-once vs `scrot`
#     (timed by hyperfine when it is installed, else by a plain loop);
#   - Quillframe's capture + PNG payload repeated inside one process, as the running app does
#     (buffers and the X connection reused), from png_bench.
# Prints medians and ratios (Quillframe time / scrot time: below 1 means Quillframe is faster).
# Needs a build configured with -DQUILLFRAME_BENCH=ON (BUILD_DIR, default build/bench) and the
# bench-only packages scrot (and optionally hyperfine).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build/bench}"
OUT="${OUT:-test-output/bench}"
RUNS="${RUNS:-15}"
mkdir -p "$OUT"
for tool in scrot Xvfb "$BUILD_DIR/bench/qf-capture-once" "$BUILD_DIR/bench/qf-paint-root" "$BUILD_DIR/bench/png_bench"; do
  command -v "$tool" >/dev/null || { echo "capture-vs-scrot: missing $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  : > "$work/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$1x24" 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  export DISPLAY=":$(head -n1 "$work/display")"
}

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# Median wall time in ms of each command (one per argument), RUNS runs after 3 warm-ups.
time_commands() {
  local json="$1"
  shift
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 3 --runs "$RUNS" -N --export-json "$json" "$@" >/dev/null
    python3 -c 'import json,sys; print(" ".join("%.2f" % (r["median"] * 1000) for r in json.load(open(sys.argv[1]))["results"]))' "$json"
  else
    python3 - "$RUNS" "$@" <<'PY'
import shlex, statistics, subprocess, sys, time
runs = int(sys.argv[1])
medians = []
for command in sys.argv[2:]:
    argv = shlex.split(command)
    for _ in range(3):
        subprocess.run(argv, check=True)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, check=True)
        times.append((time.perf_counter() - start) * 1000)
    medians.append("%.2f" % statistics.median(times))
print(" ".join(medians))
PY
  fi
}

printf '%-10s %12s %12s %8s %14s %8s\n' size "scrot ms" "qf proc ms" "/ scrot" "qf in-app ms" "/ scrot"
for size in 1920x1080 3840x2160; do
  start_xvfb "$size"
  "$BUILD_DIR/bench/qf-paint-root"
  read -r scrot_ms once_ms < <(time_commands "$OUT/capture-$size.json" \
    "scrot -o -z $work/scrot.png" "$BUILD_DIR/bench/qf-capture-once $work/qf.png")
  in_app_ms="$("$BUILD_DIR/bench/png_bench" --benchmark_filter=BM_CaptureAndEncode --benchmark_repetitions="$RUNS" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; print("%.2f" % next(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name") == "median"))')"
  python3 -c 'import sys; s,o,a = map(float, sys.argv[2:5]); print("%-10s %12.1f %12.1f %8.2f %14.1f %8.2f" % (sys.argv[1], s, o, o / s, a, a / s))' \
    "$size" "$scrot_ms" "$once_ms" "$in_app_ms"
  ls -l "$work/scrot.png" "$work/qf.png" | awk '{print "  " $NF ": " $5 " bytes"}'
  stop_xvfb
done
