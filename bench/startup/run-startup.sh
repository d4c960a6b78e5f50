#!/usr/bin/env bash
# Start-up benchmark: cold start to first paint and memory of the real app against a bare
# WebKitGTK window, N alternating runs, each under its own fresh Xvfb, D-Bus session bus and
# per-user directories. Prints a table of medians (min–max) and the app/floor ratios.
#
# usage: run-startup.sh APP_BINARY PROBE REFERENCE [OUT_DIR]
#   STARTUP_RUNS (default 10): measured runs of each program
#   STARTUP_NICE (default -10 as root, else 0): niceness of the X server, the probe and the
#     programs, so that other work on a shared machine disturbs both programs less
#   STARTUP_FLOOR_DEFAULTS=1: also measure the floor with WebKit's default settings (shown, not compared)
#   STARTUP_BASELINE_APP=PATH: also measure another build of the app (e.g. before a change) in the
#     same alternation, shown with its own ratio to the floor
set -euo pipefail

app="$(realpath "$1")"
probe="$(realpath "$2")"
reference="$(realpath "$3")"
out="${4:-test-output/bench/startup}"
runs="${STARTUP_RUNS:-10}"
default_nice=0
[ "$(id -u)" -eq 0 ] && default_nice=-10
niceness="${STARTUP_NICE:-$default_nice}"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
out="$(realpath "$out")"
results="$out/runs.tsv"
: >"$results"

# One measured start of one program: fresh X server, bus and user directories.
measure() {
  local kind="$1" run="$2"
  shift 2
  local root display_file xvfb_pid display line
  root="$(mktemp -d /tmp/qf-startup-XXXXXX)"
  mkdir -p "$root"/{home,runtime,data,config/gtk-3.0,cache}
  chmod 700 "$root/runtime"
  # Classic scrollbars: an overlay scrollbar shows on load and fades out over seconds, which the
  # probe would take for a page still painting (the fade is the only change in those frames).
  printf '[Settings]\ngtk-overlay-scrolling=false\n' >"$root/config/gtk-3.0/settings.ini"
  display_file="$root/display"
  nice -n "$niceness" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 500); do
    [ -s "$display_file" ] && break
    sleep 0.01
  done
  display=":$(head -n1 "$display_file")"
  line="$(nice -n "$niceness" env -i PATH="$PATH" LANG=C.UTF-8 USER="${USER:-root}" DISPLAY="$display" HOME="$root/home" \
    XDG_RUNTIME_DIR="$root/runtime" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
    XDG_CACHE_HOME="$root/cache" NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
    dbus-run-session -- "$probe" --frames "$out/frames-$kind-$run.tsv" --final-ppm "$out/final-$kind.ppm" \
    -- "$@" 2>>"$out/stderr-$kind.log" | grep '^status=' || true)"
  [ -n "$line" ] || line="status=no-result"
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$root"
  echo "kind=$kind run=$run $line" >>"$results"
  echo "$line" | awk -v run="$kind #$run" '{
    for (i = 1; i <= NF; i++) { split($i, pair, "="); f[pair[1]] = pair[2] }
    printf "  %-15s %-9s first paint %7s ms   PSS at 1 s %7s KiB, 1 s after paint %7s KiB\n",
      run, f["status"], f["first_paint_ms"], f["pss_kb_1s"], f["pss_kb_final_1s"] }'
}

echo "startup: $runs runs of each program, alternating, at niceness $niceness; results in $out"
echo "startup: warm-up (page cache), not counted"
measure app-warmup 0 "$app"
measure floor-warmup 0 "$reference"
if [ -n "${STARTUP_BASELINE_APP:-}" ]; then measure baseline-warmup 0 "$(realpath "$STARTUP_BASELINE_APP")"; fi
for run in $(seq 1 "$runs"); do
  measure app "$run" "$app"
  measure floor "$run" "$reference"
  if [ "${STARTUP_FLOOR_DEFAULTS:-0}" = 1 ]; then measure floor-defaults "$run" "$reference" --webkit-defaults; fi
  if [ -n "${STARTUP_BASELINE_APP:-}" ]; then measure baseline "$run" "$(realpath "$STARTUP_BASELINE_APP")"; fi
done

awk -f "$here/summarize.awk" "$results" | tee "$out/summary.txt"
