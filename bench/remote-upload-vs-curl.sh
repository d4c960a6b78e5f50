#!/usr/bin/env bash
# Upload of a 4K PNG to loopback SFTP (OpenSSH sshd), FTPS (vsftpd, explicit TLS)
# and S3 (s3rver behind the signature-checking proxy of tests/peers/s3_peer.mjs), Quillframe's
# upload code (qf-upload-once) beside the curl command line uploading the same bytes to the same
# peer in the same run. Quillframe's side starts from the Base64 payload the page hands to the
# upload command (decoding it is part of its time). Both sides do the same work on the wire: the
# same bytes, the same peer, plain TCP for S3 and SFTP, verified explicit TLS for FTPS, and for S3
# the same signed PUT with the payload's SHA-256 in x-amz-content-sha256. curl cannot hash an
# upload body for Signature V4 itself, so its S3 time includes the sha256sum run that computes it.
# The two sides take turns, one upload each, so a change of machine load hits both alike.
# Prints medians and the ratio Quillframe / curl (goal: at most 1.2) twice:
#  - transfer: the upload alone, as a running app does it. Quillframe's uploads run one after the
#    other in one process (qf-upload-once --serve, after one warm-up upload), curl's time is its
#    own time_total; neither counts a process start-up.
#  - process: one process per upload on both sides, start-up and exit included (the bench binary
#    loads the core library, which the app has loaded long before its first upload, and maps the
#    payload file, which the app holds in memory when its command runs).
# Runs as root (sshd and vsftpd need a system user).
# Needs a build configured with -DQUILLFRAME_BENCH=ON (BUILD_DIR, default build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"
BUILD_DIR="${BUILD_DIR:-build/bench}"
RUNS="${RUNS:-9}"
once="$repo/$BUILD_DIR/bench/qf-upload-once"
for tool in "$once" curl node convert /usr/sbin/sshd /usr/sbin/vsftpd openssl; do
  command -v "$tool" >/dev/null || { echo "remote-upload-vs-curl: missing $tool" >&2; exit 1; }
done

work="$(mktemp -d)"
chmod 755 "$work"
user="qfbench$$"
password="bench-pass"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  userdel "$user" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() { for _ in $(seq 200); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; return 1; }

# The image: 3840x2160 of noise and gradients, about the size of a flattened 4K screenshot.
convert -size 3840x2160 plasma:fractal -depth 8 "$work/shot.png"
base64 -w0 "$work/shot.png" > "$work/shot.b64"
echo "image: $(stat -c %s "$work/shot.png") bytes"

# A system user with its home in the scratch folder, and a test CA with a certificate for 127.0.0.1.
mkdir -p "$work/home/up"
useradd -M -d "$work/home" -s /bin/bash "$user"
echo "$user:$password" | chpasswd
chown -R "$user" "$work/home"
(cd "$work" && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=bench CA' \
  && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1' \
  && printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' > san.ext \
  && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
     -extfile san.ext) >/dev/null 2>&1

# sshd
ssh_port="$(free_port)"
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
cat > "$work/sshd_config" <<CONF
Port $ssh_port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile $work/sshd.pid
PasswordAuthentication yes
UsePAM yes
AllowUsers $user
StrictModes no
Subsystem sftp internal-sftp
CONF
mkdir -p /run/sshd
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>/dev/null &
pids+=($!)
wait_port "$ssh_port"

# vsftpd
ftp_port="$(free_port)"
pasv_port="$(free_port)"
mkdir -p "$work/empty"
cat > "$work/vsftpd.conf" <<CONF
listen=YES
listen_address=127.0.0.1
listen_port=$ftp_port
background=NO
local_enable=YES
write_enable=YES
anonymous_enable=NO
pasv_min_port=$pasv_port
pasv_max_port=$pasv_port
secure_chroot_dir=$work/empty
ssl_enable=YES
rsa_cert_file=$work/server.pem
rsa_private_key_file=$work/server.key
require_ssl_reuse=NO
seccomp_sandbox=NO
CONF
/usr/sbin/vsftpd "$work/vsftpd.conf" &
pids+=($!)
wait_port "$ftp_port"

# S3
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/s3.key" -out "$work/s3.pem" -days 2 -subj /CN=s3 >/dev/null 2>&1
node tests/peers/s3_peer.mjs "$work/s3data" "$work/s3.pem" "$work/s3.key" > "$work/s3.ports" &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/s3.ports" ] && break; sleep 0.05; done
s3_port="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http"])' "$work/s3.ports")"

export HOME="$work/client-home"
mkdir -p "$HOME"
cat > "$work/sftp.json" <<CONF
{"enabled":true,"label":"b","protocol":"sftp","host":"127.0.0.1","port":$ssh_port,"username":"$user",
 "authMethod":"password","password":"$password","remotePath":"$work/home/up","publicBaseUrl":"https://x"}
CONF
cat > "$work/ftps.json" <<CONF
{"enabled":true,"label":"b","protocol":"ftps","host":"127.0.0.1","port":$ftp_port,"username":"$user",
 "authMethod":"password","password":"$password","remotePath":"$work/home/up","publicBaseUrl":"https://x"}
CONF
cat > "$work/s3.json" <<CONF
{"enabled":true,"label":"b","bucket":"shots","region":"eu-central-1","authMethod":"accessKey",
 "accessKeyId":"AKIDQUILLFRAMETEST","secretAccessKey":"quillframe/test+secret","keyPrefix":"",
 "endpoint":"http://127.0.0.1:$s3_port"}
CONF
# The SFTP host key is recorded on the first run; curl checks it against the same key.
"$once" sftp "$work/sftp.json" "$work/shot.b64" >/dev/null
ssh-keyscan -p "$ssh_port" -t ed25519 127.0.0.1 2>/dev/null > "$work/known_hosts"

run_qf() { "$once" "$1" "$work/$2.json" "$work/shot.b64" "$work/ca.pem" >/dev/null; }
s3_payload_hash() { sha256sum "$work/shot.png" | cut -d' ' -f1; }
curl_upload() {
  case "$1" in
    sftp) curl -sS --fail -T "$work/shot.png" -u "$user:$password" --hostpubsha256 \
            "$(ssh-keygen -lf "$work/host_key.pub" | awk '{print $2}' | cut -d: -f2)" \
            "sftp://127.0.0.1:$ssh_port$work/home/up/curl.png" "${@:2}" ;;
    ftps) curl -sS --fail -T "$work/shot.png" -u "$user:$password" --ssl-reqd --cacert "$work/ca.pem" \
            --ftp-pasv --disable-epsv "ftp://127.0.0.1:$ftp_port/%2F${work#/}/home/up/curl.png" "${@:2}" ;;
    s3) curl -sS --fail -T "$work/shot.png" -H "Content-Type: image/png" \
          -H "x-amz-content-sha256: $(s3_payload_hash)" \
          --user "AKIDQUILLFRAMETEST:quillframe/test+secret" --aws-sigv4 "aws:amz:eu-central-1:s3" \
          "http://127.0.0.1:$s3_port/shots/curl.png" "${@:2}" ;;
  esac
}
run_curl() { curl_upload "$1" -o /dev/null; }

now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# curl's own time for one upload in milliseconds; for S3 with the payload hash it needs.
curl_transfer_ms() {
  local hash_ns=0 start total
  if [ "$1" = s3 ]; then
    start=$(now_ns)
    s3_payload_hash >/dev/null
    hash_ns=$(( $(now_ns) - start ))
  fi
  total=$(curl_upload "$1" -o /dev/null -w '%{time_total}')
  awk -v t="$total" -v h="$hash_ns" 'BEGIN {printf "%.1f\n", t * 1000 + h / 1e6}'
}

# Wall time of one whole command in milliseconds.
process_ms() {
  local start
  start=$(now_ns)
  "$@"
  echo $(( ($(now_ns) - start) / 1000000 ))
}

# RUNS turns of one Quillframe upload in the serving process, then one curl upload.
measure_transfer() {
  local kind="$1" qf_kind="$2" qf_ms cu_ms
  : > "$work/qf.ms"; : > "$work/curl.ms"
  coproc QF { exec "$once" "$qf_kind" "$work/$kind.json" "$work/shot.b64" "$work/ca.pem" --serve; }
  echo warm-up >&"${QF[1]}"
  read -r _ <&"${QF[0]}"
  for _ in $(seq "$RUNS"); do
    echo go >&"${QF[1]}"
    read -r qf_ms <&"${QF[0]}"
    echo "$qf_ms" >> "$work/qf.ms"
    curl_transfer_ms "$kind" >> "$work/curl.ms"
  done
  local qf_in="${QF[1]}" qf_pid="$QF_PID"
  exec {qf_in}>&-
  wait "$qf_pid"
}

measure_process() {
  local kind="$1" qf_kind="$2"
  : > "$work/qf.ms"; : > "$work/curl.ms"
  for _ in $(seq "$RUNS"); do
    process_ms run_qf "$qf_kind" "$kind" >> "$work/qf.ms"
    process_ms run_curl "$kind" >> "$work/curl.ms"
  done
}

report() {
  local qf cu
  qf=$(median < "$work/qf.ms")
  cu=$(median < "$work/curl.ms")
  printf '%-6s %-9s %14s %10s %7s\n' "$1" "$2" "$qf" "$cu" "$(ratio "$qf" "$cu")"
}

printf '%-6s %-9s %14s %10s %7s\n' target measure quillframe_ms curl_ms ratio
for kind in ${KINDS:-sftp ftps s3}; do
  qf_kind="$kind"; [ "$kind" = ftps ] && qf_kind=sftp
  run_qf "$qf_kind" "$kind"; run_curl "$kind"   # warm-up, and a check that both work
  measure_transfer "$kind" "$qf_kind"
  report "$kind" transfer
  measure_process "$kind" "$qf_kind"
  report "$kind" process
done
