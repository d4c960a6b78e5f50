#!/usr/bin/env bash
# Builds everything and runs every suite: core (GoogleTest via CTest), UI (Vitest),
# end-to-end (the real app under Xvfb, driven by WebKitWebDriver). Prints one closing
# line "N passed, N failed" and exits non-zero on any failure, lint included.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build/core}"
UI_DIST="${UI_DIST:-$PWD/build/ui}"
RESULTS="test-output/results"
rm -rf "$RESULTS"
mkdir -p "$RESULTS"
failed_steps=()

step() {
  local name="$1"
  shift
  echo
  echo "==> $name"
  if ! "$@"; then
    failed_steps+=("$name")
    return 1
  fi
}

step "UI build" env QUILLFRAME_UI_DIST="$UI_DIST" npm run --silent build
step "core configure" cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLFRAME_UI_DIST="$UI_DIST"
core_built=0
step "core build" cmake --build "$BUILD_DIR" -j"$(nproc)" && core_built=1
step "lint" env BUILD_DIR="$BUILD_DIR" scripts/lint.sh

if [ "$core_built" = 1 ]; then
  step "core tests (GoogleTest)" ctest --test-dir "$BUILD_DIR" --output-on-failure --output-junit "$PWD/$RESULTS/ctest.xml"
fi
step "UI tests (Vitest)" npx vitest run --config ui/vitest.config.ts \
  --reporter=default --reporter=json --outputFile.json="$RESULTS/vitest-ui.json"
if [ "$core_built" = 1 ]; then
  step "end-to-end tests" env QUILLFRAME_BUILD_DIR="$BUILD_DIR" npx vitest run --config e2e/vitest.config.ts \
    --reporter=default --reporter=json --outputFile.json="$RESULTS/vitest-e2e.json"
fi

echo
node scripts/summarize-tests.mjs "$RESULTS" "${failed_steps[@]}"
