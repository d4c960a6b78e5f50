#!/bin/sh
# Started by WebKitWebDriver in place of the app: runs the real binary, records its pid
# and exit status so tests can check how the process ended, and keeps its standard error
# in QF_APP_STDERR_FILE when that is set (WebKitWebDriver discards it).
if [ -n "${QF_APP_STDERR_FILE:-}" ]; then
  "$QF_APP_BINARY" "$@" 2>>"$QF_APP_STDERR_FILE" &
else
  "$QF_APP_BINARY" "$@" &
fi
child=$!
echo "$child" > "$QF_APP_PID_FILE"
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
  wait "$child"
  status=$?
  kill -0 "$child" 2>/dev/null || break
done
echo "$status" > "$QF_EXIT_STATUS_FILE"
exit "$status"
