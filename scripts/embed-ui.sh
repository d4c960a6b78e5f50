#!/usr/bin/env bash
# Compiles the built UI directory into a GResource C source; rewrites the output only when it changed.
set -euo pipefail
dist="$1"
out="$2"
if [ ! -f "$dist/index.html" ]; then
  echo "embed-ui: $dist/index.html is missing; build the UI first (npm run build)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gresources><gresource prefix="/org/quillframe/ui">'
  (cd "$dist" && find . -type f ! -name '.*' | sed 's|^\./||' | LC_ALL=C sort) | while IFS= read -r file; do
    printf '  <file>%s</file>\n' "$(printf '%s' "$file" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')"
  done
  echo '</gresource></gresources>'
} > "$work/ui.gresource.xml"
glib-compile-resources --sourcedir="$dist" --generate-source --c-name quillframe_ui \
  --target="$work/ui_resources.c" "$work/ui.gresource.xml"
if ! cmp -s "$work/ui_resources.c" "$out"; then
  mkdir -p "$(dirname "$out")"
  cp "$work/ui_resources.c" "$out"
fi
