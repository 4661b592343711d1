#!/usr/bin/env bash
# Fails when a C++ file under src/, server/, tests/, bench/ or tools/ differs from
# what clang-format makes of it with the repository's .clang-format.
#   tools/format_check.sh          check every file
#   tools/format_check.sh --fix    format them in place instead
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "format_check: $CLANG_FORMAT not found" >&2
  exit 2
fi

mapfile -d '' files < <(find src server tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ ${#files[@]} -eq 0 ]; then
  exit 0
fi

if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

if printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$CLANG_FORMAT" --dry-run -Werror --style=file; then
  echo "format_check: ${#files[@]} files formatted"
else
  echo "format_check: files above need ./dev format" >&2
  exit 1
fi
