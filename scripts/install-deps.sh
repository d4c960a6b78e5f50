#!/usr/bin/env bash
# Installs what building, running and testing Quillframe needs, and only what is missing.
# Extra Debian packages named as arguments are installed the same way (scripts/bench.sh passes the
# tools only its benchmarks use).
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  cmake pkg-config g++ make git
  libgtk-3-dev libwebkit2gtk-4.1-dev libdbusmenu-glib-dev libsecret-1-dev
  libx11-dev libxrandr-dev libxext-dev libxtst-dev libdeflate-dev libssh2-1-dev libssl-dev libcurl4-openssl-dev
  nlohmann-json3-dev libgtest-dev libbenchmark-dev clang-format clang-tidy
  webkit2gtk-driver xvfb xauth libgl1-mesa-dri dbus gnome-keyring libsecret-tools
  xdotool x11-utils imagemagick ca-certificates
  libglib2.0-bin librsvg2-bin desktop-file-utils
  libpng-dev x11-xserver-utils python3-gi xdg-user-dirs
  xclip gsettings-desktop-schemas xfce4-panel gnome-shell-common gnome-settings-daemon-common
  openssh-server openssh-client vsftpd openssl
  tesseract-ocr tesseract-ocr-script-latn qrencode
)
APT_PACKAGES+=("$@")

missing=()
for package in "${APT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "quillframe: installing Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "quillframe: Node.js 20 and npm are required (they come with the machine; do not apt-install nodejs)." >&2
  exit 1
fi

if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "quillframe: installing npm packages (npm ci)"
  npm ci --no-audit --no-fund
fi
