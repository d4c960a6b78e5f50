#!/usr/bin/env bash
# Renders the application icon into the PNG sizes the core embeds and packages install.
# The PNGs are kept in the repository so that building needs no SVG renderer; run this
# (needs rsvg-convert from librsvg2-bin) after changing quillframe.svg.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" quillframe.svg --output "hicolor/${size}x${size}/apps/quillframe.png"
done
