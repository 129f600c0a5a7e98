#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR puts every file in its place under the
# prefix, nothing else, and the installed programs run from there.
source "$(dirname "$0")/packaging_lib.sh"

DESTDIR=$scratch/root cmake --install "$build" --prefix "$prefix" >/dev/null ||
  { echo "FAIL: cmake --install" >&2; exit 1; }
[ -d "$staged" ] || { echo "FAIL: DESTDIR was not honoured" >&2; exit 1; }
check_tree "$staged"
finish
