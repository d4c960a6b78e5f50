#!/usr/bin/env bash
# An image-host upload through the HTTP service pages use (`plugin:http|fetch`, qf-fetch-once):
# the multipart form of a 4K PNG POSTed to a loopback HTTP peer standing in for catbox.moe, beside
# the curl command line POSTing the same bytes to the same peer in the same run. Quillframe's side
# starts from the page's arguments, the body as Base64 (decoding it is part of its time). Prints
# medians and the ratio Quillframe / curl (goal: at most 1.2) twice, as remote-upload-vs-curl.sh
# does: "transfer" (requests one after the other in one process; curl's own time_total) and
# "process" (one process per request on both sides, start-up included).
# Needs a build configured with -DQUILLFRAME_BENCH=ON (BUILD_DIR, default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
BUILD_DIR="${BUILD_DIR:-build/bench}"
RUNS="${RUNS:-9}"
once="$repo/$BUILD_DIR/bench/qf-fetch-once"
for tool in "$once" curl node convert python3; do
  command -v "$tool" >/dev/null || { echo "fetch-vs-curl: missing $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
peer_pid=""
cleanup() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The image and the form the catbox provider builds from it.
convert -size 3840x2160 plasma:fractal -depth 8 "$work/shot.png"
boundary="----QuillframeBench$$"
python3 - "$work/shot.png" "$work/form.bin" "$boundary" <<'PY'
import sys
png, out, boundary = open(sys.argv[1], "rb").read(), sys.argv[2], sys.argv[3]
crlf = b"\r\n"
parts = [
    b"--" + boundary.encode() + crlf + b'Content-Disposition: form-data; name="reqtype"' + crlf + crlf + b"fileupload" + crlf,
    b"--" + boundary.encode() + crlf
    + b'Content-Disposition: form-data; name="fileToUpload"; filename="shot.png"' + crlf
    + b"Content-Type: image/png" + crlf + crlf + png + crlf,
    b"--" + boundary.encode() + b"--" + crlf,
]
open(out, "wb").write(b"".join(parts))
PY
content_type="multipart/form-data; boundary=$boundary"
echo "form: $(stat -c %s "$work/form.bin") bytes"

# The peer reads the whole body and answers with a link, as catbox does.
node -e '
const server = require("node:http").createServer((request, response) => {
  let bytes = 0;
  request.on("data", (chunk) => (bytes += chunk.length));
  request.on("end", () => response.writeHead(200, { "Content-Type": "text/plain" }).end("https://files.catbox.moe/bench.png"));
});
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
' > "$work/port" &
peer_pid=$!
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
origin="http://127.0.0.1:$(cat "$work/port")"

run_qf() { "$once" https://catbox.moe/user/api.php "$origin" "$work/form.bin" "$content_type" "$@"; }
run_curl() {
  curl -sS --fail -X POST -H "Content-Type: $content_type" -H "Expect:" --data-binary "@$work/form.bin" \
    -o /dev/null "$origin/user/api.php" "$@"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
process_ms() {
  for _ in $(seq "$RUNS"); do
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  done | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

run_qf >/dev/null; run_curl   # warm-up, and a check that both work
printf '%-9s %14s %10s %7s\n' measure quillframe_ms curl_ms ratio
qf=$(run_qf --repeat=$((RUNS + 1)) | tail -n +2 | median)
cu=$(for _ in $(seq "$RUNS"); do run_curl -w '%{time_total}\n'; done | awk '{printf "%.1f\n", $1 * 1000}' | median)
printf '%-9s %14s %10s %7s\n' transfer "$qf" "$cu" "$(ratio "$qf" "$cu")"
qf=$(process_ms run_qf)
cu=$(process_ms run_curl)
printf '%-9s %14s %10s %7s\n' process "$qf" "$cu" "$(ratio "$qf" "$cu")"
