#!/usr/bin/env bash
# Builds the OCR model the UI ships: Debian's Latin-script model (tesseract-ocr-script-latn) without
# its word dictionaries, gzip-compressed. The dictionaries are 88.8 MB of the 89.4 MB file and do
# not help on screenshot text; without them the model loads about 10x faster.
# Usage: build-ocr-model.sh OUT_DIR   (writes OUT_DIR/Latin.traineddata.gz; rebuilt only when older than the source)
set -euo pipefail
out_dir="$1"
source_model=""
for candidate in /usr/share/tesseract-ocr/5/tessdata/Latin.traineddata /usr/share/tesseract-ocr/5/tessdata/script/Latin.traineddata; do
  if [ -f "$candidate" ]; then source_model="$candidate"; break; fi
done
if [ -z "$source_model" ]; then
  echo "build-ocr-model: the Latin-script model is missing; install tesseract-ocr-script-latn (scripts/install-deps.sh)" >&2
  exit 1
fi
if ! command -v combine_tessdata >/dev/null; then
  echo "build-ocr-model: combine_tessdata is missing; install tesseract-ocr (scripts/install-deps.sh)" >&2
  exit 1
fi
target="$out_dir/Latin.traineddata.gz"
if [ -f "$target" ] && [ "$target" -nt "$source_model" ] && [ "$target" -nt "$0" ]; then exit 0; fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
combine_tessdata -u "$source_model" "$work/Latin." >/dev/null 2>&1
# combine_tessdata packs every Latin.* component it finds: keep only the recogniser's own.
mkdir -p "$work/lean"
for part in lstm lstm-unicharset lstm-recoder version; do
  cp "$work/Latin.$part" "$work/lean/Latin.$part"
done
(cd "$work/lean" && combine_tessdata Latin. >/dev/null 2>&1)
mkdir -p "$out_dir"
gzip -9 -n -c "$work/lean/Latin.traineddata" > "$target.tmp"
mv "$target.tmp" "$target"
