#!/usr/bin/env bash
# Starts the built app; with no display at all, inside a private Xvfb and D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."
binary="build/core/quillframe"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$binary"
fi

echo "quillframe: no display found; starting a private Xvfb and D-Bus session."
display_pipe="$(mktemp -u)"
mkfifo "$display_pipe"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$display_pipe" &
xvfb_pid=$!
read -r display_number < "$display_pipe"
rm -f "$display_pipe"
export DISPLAY=":$display_number"
cleanup() { kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

echo "quillframe: running on Xvfb display $DISPLAY; a screenshot of the screen goes to build/headless-screen.png"
dbus-run-session -- bash -c '
  "$0" &
  app=$!
  sleep 4
  import -window root build/headless-screen.png && echo "quillframe: wrote build/headless-screen.png"
  wait "$app"
' "$binary"
