#!/usr/bin/env bash
# Formatting and static checks for both layers; exits non-zero on any finding.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build/core}"
status=0

echo "lint: ESLint"
npx eslint ui e2e bench --max-warnings 0 || status=1

echo "lint: TypeScript (strict)"
npx tsc -p tsconfig.json || status=1

mapfile -t cpp_files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tests/*.c' 'bench/*.cpp' 'bench/*.h')
echo "lint: clang-format (${#cpp_files[@]} files)"
clang-format --dry-run --Werror "${cpp_files[@]}" || status=1

if [ -f "$BUILD_DIR/compile_commands.json" ]; then
  mapfile -t tidy_files < <(git ls-files 'src/*.cpp')
  echo "lint: clang-tidy (${#tidy_files[@]} files)"
  # clang-tidy exits non-zero on a finding, so its findings are read from its output, not its status.
  tidy_output=$(printf '%s\n' "${tidy_files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$BUILD_DIR" --quiet 2>/dev/null || true)
  if grep -E '(warning|error):' <<<"$tidy_output"; then status=1; fi
else
  echo "lint: clang-tidy skipped: no $BUILD_DIR/compile_commands.json (configure the core first)" >&2
  status=1
fi
exit "$status"
