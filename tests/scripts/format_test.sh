#!/usr/bin/env bash
# Every C and C++ file of the tree follows .clang-format. Formats differ between
# clang-format's major versions, so only the one the tree was formatted with
# judges it; another version, or a tree that is not a git checkout, skips (77).
set -euo pipefail
source_dir=$1
wanted_major=14
command -v clang-format >/dev/null 2>&1 || { echo "skipped: no clang-format"; exit 77; }
major=$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
[ "$major" = "$wanted_major" ] || { echo "skipped: clang-format $major, the tree follows $wanted_major"; exit 77; }
cd "$source_dir"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "skipped: not a git checkout"; exit 77; }
files=$(git ls-files '*.cpp' '*.h' '*.c')
if ! clang-format --dry-run --Werror $files; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
