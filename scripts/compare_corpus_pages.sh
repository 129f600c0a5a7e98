#!/usr/bin/env bash
# Byte-compares what two lumtabra-cli builds make of every table under TABLES
# (default: ../shared/corpus): both write through corpus_pages.sh into the same
# work folder in turn, so that messages naming it agree.
# Usage: compare_corpus_pages.sh BEFORE_CLI AFTER_CLI [TABLES] [WORK]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
before=$1 after=$2 tables=${3:-$here/../../shared/corpus} work=${4:-${TMPDIR:-/tmp}/lumtabra-corpus-pages}
mkdir -p "$work"
"$here/corpus_pages.sh" "$before" "$tables" "$work/run"
rm -rf "$work/before" && mv "$work/run" "$work/before"
"$here/corpus_pages.sh" "$after" "$tables" "$work/run"
rm -rf "$work/after" && mv "$work/run" "$work/after"
files=$(find "$work/before" -type f | wc -l)
if diff -r "$work/before" "$work/after" >"$work/diff.txt"; then
  echo "compare_corpus_pages: $files files, no difference"
else
  echo "compare_corpus_pages: $files files, differences in $work/diff.txt:" >&2
  grep -E '^(Files|Only in)' "$work/diff.txt" | head -40 >&2
  exit 1
fi
