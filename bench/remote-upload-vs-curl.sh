#!/usr/bin/env bash
# Upload of a 4K PNG to loopback SFTP (OpenSSH sshd), FTPS (vsftpd, explicit TLS)
# and S3 (s3rver behind the signature-checking proxy of tests/peers/s3_peer.mjs), Quillframe's
# upload code (qf-upload-once) beside the curl command line uploading the same bytes to the same
# peer in the same run. Quillframe's side starts from the Base64 payload the page hands to the
# upload command (decoding it is part of its time). Prints medians and the ratio Quillframe / curl
# (goal: at most 1.2) twice:
#  - transfer: the upload alone, as a running app does it. Quillframe's uploads run one after the
#    other in one process (qf-upload-once --repeat), curl's time is its own time_total; neither
#    counts a process start-up.
#  - process: one process per upload on both sides, start-up and exit included (the bench binary
#    loads the core library, which the app has loaded long before its first upload).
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
curl_upload() {
  case "$1" in
    sftp) curl -sS --fail -T "$work/shot.png" -u "$user:$password" --hostpubsha256 \
            "$(ssh-keygen -lf "$work/host_key.pub" | awk '{print $2}' | cut -d: -f2)" \
            "sftp://127.0.0.1:$ssh_port$work/home/up/curl.png" "${@:2}" ;;
    ftps) curl -sS --fail -T "$work/shot.png" -u "$user:$password" --ssl-reqd --cacert "$work/ca.pem" \
            --ftp-pasv --disable-epsv "ftp://127.0.0.1:$ftp_port/%2F${work#/}/home/up/curl.png" "${@:2}" ;;
    s3) curl -sS --fail -T "$work/shot.png" -H "Content-Type: image/png" \
          -H "x-amz-content-sha256: $(sha256sum "$work/shot.png" | cut -d' ' -f1)" \
          --user "AKIDQUILLFRAMETEST:quillframe/test+secret" --aws-sigv4 "aws:amz:eu-central-1:s3" \
          "http://127.0.0.1:$s3_port/shots/curl.png" "${@:2}" ;;
  esac
}
run_curl() { curl_upload "$1" -o /dev/null; }

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

median_process_ms() {
  local fn="$1" kind="$2" samples=()
  for _ in $(seq "$RUNS"); do
    local start end
    start=$(date +%s%N)
    "$fn" "$kind" "$3"
    end=$(date +%s%N)
    samples+=($(( (end - start) / 1000000 )))
  done
  printf '%s\n' "${samples[@]}" | median
}

# Quillframe: RUNS uploads in one process, after one that warms it up; curl: its time_total.
transfer_qf_ms() { "$once" "$1" "$work/$2.json" "$work/shot.b64" "$work/ca.pem" --repeat=$((RUNS + 1)) | tail -n +2 | median; }
transfer_curl_ms() {
  for _ in $(seq "$RUNS"); do curl_upload "$1" -o /dev/null -w '%{time_total}\n'; done \
    | awk '{printf "%.1f\n", $1 * 1000}' | median
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

printf '%-6s %-9s %14s %10s %7s\n' target measure quillframe_ms curl_ms ratio
for kind in ${KINDS:-sftp ftps s3}; do
  config="$kind"
  qf_kind="$kind"; [ "$kind" = ftps ] && qf_kind=sftp
  run_qf "$qf_kind" "$config"; run_curl "$kind"   # warm-up, and a check that both work
  qf=$(transfer_qf_ms "$qf_kind" "$config")
  cu=$(transfer_curl_ms "$kind")
  printf '%-6s %-9s %14s %10s %7s\n' "$kind" transfer "$qf" "$cu" "$(ratio "$qf" "$cu")"
  qf=$(median_process_ms run_qf "$qf_kind" "$config")
  cu=$(median_process_ms run_curl "$kind" "$config")
  printf '%-6s %-9s %14s %10s %7s\n' "$kind" process "$qf" "$cu" "$(ratio "$qf" "$cu")"
done
