#!/usr/bin/env bash
# Whether building TARGETs (all when none is named) in BUILD_DIR would do any
# work: exit status 0 when it would, 1 when everything is up to date.
#   scripts/needs_build.sh BUILD_DIR [TARGET...]
# A dry run over build.ninja itself always takes the re-check of the source
# globs for a reason to re-run CMake, and stops there; over a copy of the file,
# which no rule makes, it tells the real work. A new or removed source file is
# only seen by the real build.
set -euo pipefail
build=$1
shift
dry=$(mktemp "$build/.dry-run-XXXXXX.ninja")
trap 'rm -f "$dry"' EXIT
cp "$build/build.ninja" "$dry"
plan=$(ninja -C "$build" -f "$(basename "$dry")" -n "$@" 2>&1 || true)
grep -q '^\[' <<<"$plan"
